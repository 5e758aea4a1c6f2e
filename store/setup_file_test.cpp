/*
 * Takes the setup record through opening, loading, changing, writing and closing, and compares the
 * bytes of TAV.CFG on the host with the record in memory. Most tests write both store files first,
 * then call OpenStore and only then LoadSetup or ReadSetupRecord, since reading a store that is
 * not open is an error. LoadSetup is tested most closely because it may write twice in one start,
 * first a new home directory and then the raised run count, or leave the count pending. The
 * remaining tests make opening, reading or writing fail and check the error number and what is
 * left on disk.
 */
#include <functional>
#include <random>

#include "host/disk/disk_faults_fixture.h"
#include "store/store_fixture.h"

namespace bv {
namespace {

using SetupFileTest = StoreTest;

// A wrong size is reported but does not stop the test. Copying the smaller of the two sizes keeps
// a long file from overrunning the array and leaves zeros after a short one.
std::array<uint8_t, kSetupRecordSize> SetupFileBytes(const std::string& text) {
  std::array<uint8_t, kSetupRecordSize> bytes{};
  EXPECT_EQ(text.size(), kSetupRecordSize);
  std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
  return bytes;
}

// A setup record with garbage after every text and in the reserved bytes.
SetupRecord GarbageRecord(uint32_t runCount, const std::string& home) {
  SetupRecord r;
  // The fixed seed gives the same garbage in every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (auto& b : r.bytes) b = static_cast<uint8_t>(random());
  // The fields are set after the fill, which would otherwise overwrite them.
  r.SetBootDrive("D:\\");
  r.SetHomeDirectory(home);
  r.SetRebootMode("C");
  r.SetEditorPath("Z:\\USR\\BIN\\NANO");
  r.SetActiveDescription("Network");
  r.SetActiveAutoexecExt("A02");
  r.SetActiveConfigExt("C02");
  r.SetRunCount(runCount);
  r.SetRootReadOnly("Y");
  r.SetUsingCache("y");
  r.SetCacheFileName("C:\\DOS\\SMARTDRV.EXE");
  r.SetCacheFlushCommand("/C");
  return r;
}

TEST_F(SetupFileTest, LoadSetupKeepsEveryOtherByteOfTheRecord) {
  SetupRecord original = GarbageRecord(5, "C:\\OLDHOME");
  WriteStoreFiles(original, EmptyList());
  OpenStore(*store);
  LoadSetup(*store, nullptr);

  // Expected gets the same two changes, through the same setters, on the same garbage. Comparing
  // whole records then catches any other byte that LoadSetup touches, including those behind the
  // shorter new home text.
  SetupRecord expected = original;
  expected.SetHomeDirectory("C:\\TAV");
  expected.SetRunCount(6);
  EXPECT_EQ(SetupFileBytes(ReadHost("TAV/TAV.CFG")), expected.bytes);
  EXPECT_EQ(store->setup.bytes, expected.bytes);
}

TEST_F(SetupFileTest, LoadSetupInTheRecordedHomeChangesOnlyRunCount) {
  // A count of 1 is the lowest that is not a first run, and the home directory already fits, so
  // the count is all that is left to write.
  SetupRecord original = GarbageRecord(1, "C:\\TAV");
  WriteStoreFiles(original, EmptyList());
  OpenStore(*store);
  LoadSetup(*store, nullptr);

  SetupRecord expected = original;
  expected.SetRunCount(2);
  EXPECT_EQ(SetupFileBytes(ReadHost("TAV/TAV.CFG")), expected.bytes);
}

// The count of an ordinary start may wait for the caller's first screen: the file keeps the
// record as it was, the record in memory (and every read of it) has the count, and the
// pending write comes with WritePendingSetupRecord or CloseStore. The first run's count and a
// start that records a new home directory are written at once.
TEST_F(SetupFileTest, TheCountOfAnOrdinaryStartCanWaitForTheFirstScreen) {
  struct Case {
    const char* name;
    uint32_t runCount;
    const char* home;
    bool pending;
    std::function<void(Store&)> finish;
  };
  // The count stays pending only if no new home was written and the old count was not 0. With the
  // old home and count 4, the file is first written with the new home and 4, then again with 5.
  const std::vector<Case> cases = {
      {"written by WritePendingSetupRecord", 4, "C:\\TAV", true,
       [](Store& s) { WritePendingSetupRecord(s); }},
      {"written by CloseStore", 4, "C:\\TAV", true, [](Store& s) { CloseStore(s); }},
      {"the second start", 1, "C:\\TAV", true, [](Store& s) { WritePendingSetupRecord(s); }},
      {"the first run", 0, "C:\\TAV", false, [](Store&) {}},
      {"a new home", 4, "C:\\OLDHOME", false, [](Store&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SetupRecord original = GarbageRecord(c.runCount, c.home);
    WriteStoreFiles(original, EmptyList());
    // OpenStore also clears setupWritePending, so no round inherits a waiting write from the one
    // before.
    OpenStore(*store);
    LoadSetup(
        *store, [] { return std::string("C:\\"); }, /*deferCount=*/true);
    EXPECT_EQ(store->setupWritePending, c.pending);
    EXPECT_EQ(store->setup.RunCount(), c.runCount + 1);
    if (c.pending) {
      EXPECT_EQ(SetupFileBytes(ReadHost("TAV/TAV.CFG")), original.bytes);
      // While a write is pending this read returns at once and keeps the record in memory. Reading
      // the file here would bring back the old count, and the pending write would then store that.
      ReadSetupRecord(*store);
      EXPECT_EQ(store->setup.RunCount(), c.runCount + 1);
    }
    c.finish(*store);
    SetupRecord onDisk;
    onDisk.bytes = SetupFileBytes(ReadHost("TAV/TAV.CFG"));
    EXPECT_EQ(onDisk.RunCount(), c.runCount + 1);
    EXPECT_EQ(onDisk.HomeDirectory(), "C:\\TAV");
    EXPECT_FALSE(store->setupWritePending);
  }
}

TEST_F(SetupFileTest, HomeDirectoryFollowsTheDirectoryTheProgramRunsIn) {
  std::filesystem::create_directories(Host("UTIL/BOOT"));
  // The machine is started in UTIL/BOOT, so that is the current directory LoadSetup compares with
  // the recorded home.
  StartMachine("UTIL/BOOT");
  WriteStoreFiles(UsedSetup(), EmptyList(), "UTIL/BOOT");
  OpenStore(*store);
  LoadSetup(*store, nullptr);
  SetupRecord onDisk;
  onDisk.bytes = SetupFileBytes(ReadHost("UTIL/BOOT/TAV.CFG"));
  EXPECT_EQ(onDisk.HomeDirectory(), "C:\\UTIL\\BOOT");
  // One start adds one to the count, even though the new home directory made LoadSetup write the
  // record twice.
  EXPECT_EQ(onDisk.RunCount(), 6u);
}

TEST_F(SetupFileTest, RunCountZeroRunsTheFirstRunSetupAndStoresItsBootDrive) {
  SetupRecord original = UsedSetup();
  original.SetRunCount(0);
  original.SetBootDrive("C:\\");
  WriteStoreFiles(original, EmptyList());
  OpenStore(*store);
  int calls = 0;
  LoadSetup(*store, [&] {
    ++calls;
    return std::string("D:\\");
  });
  EXPECT_EQ(calls, 1);
  SetupRecord onDisk;
  onDisk.bytes = SetupFileBytes(ReadHost("TAV/TAV.CFG"));
  EXPECT_EQ(onDisk.BootDrive(), "D:\\");
  EXPECT_EQ(onDisk.RunCount(), 1u);

  // The next start is counted and runs no first-run set-up.
  OpenStore(*store);
  // This callback returns a third drive, so a second first-run set-up would show in BootDrive as
  // well as in the number of calls.
  LoadSetup(*store, [&] {
    ++calls;
    return std::string("E:\\");
  });
  EXPECT_EQ(calls, 1);
  onDisk.bytes = SetupFileBytes(ReadHost("TAV/TAV.CFG"));
  EXPECT_EQ(onDisk.BootDrive(), "D:\\");
  EXPECT_EQ(onDisk.RunCount(), 2u);
}

TEST_F(SetupFileTest, WithoutAFirstRunSetupRunCountZeroIsCountedLikeAnyStart) {
  SetupRecord original = UsedSetup();
  original.SetRunCount(0);
  original.SetBootDrive("C:\\");
  WriteStoreFiles(original, EmptyList());
  OpenStore(*store);
  // An empty std::function tests as false, so LoadSetup skips the call, which would throw
  // std::bad_function_call, and keeps the recorded boot drive.
  LoadSetup(*store, std::function<std::string()>());
  SetupRecord onDisk;
  onDisk.bytes = SetupFileBytes(ReadHost("TAV/TAV.CFG"));
  EXPECT_EQ(onDisk.RunCount(), 1u);
  EXPECT_EQ(onDisk.BootDrive(), "C:\\");
}

TEST_F(SetupFileTest, AnEndInsideTheFirstRunSetupLeavesRunCountAtZero) {
  SetupRecord original = UsedSetup();
  original.SetRunCount(0);
  original.SetHomeDirectory("C:\\ELSEWHERE");
  WriteStoreFiles(original, EmptyList());
  OpenStore(*store);
  // EndProgram leaves the callback as a ProgramEnd exception, before LoadSetup raises the count.
  // The count on disk stays 0, so the next start is a first run again.
  EXPECT_THROW(LoadSetup(*store, []() -> std::string { EndProgram(0); }), ProgramEnd);
  SetupRecord onDisk;
  onDisk.bytes = SetupFileBytes(ReadHost("TAV/TAV.CFG"));
  EXPECT_EQ(onDisk.RunCount(), 0u);
  EXPECT_EQ(onDisk.HomeDirectory(), "C:\\TAV");  // written before the set-up ran
}

TEST_F(SetupFileTest, AHomeDirectoryTooLongForTheRecordIsNeverRecordedCut) {
  // The path has 36 characters. Cut to 30 it would read C:\TAV\SUBDIRECTORY\ANOTHERONE, which is
  // an existing directory, so a cut record would look valid and point to the wrong place.
  std::string deep = "TAV/SUBDIRECTORY/ANOTHERONE/THIRD";  // C:\TAV\SUBDIRECTORY\... > 30
  std::filesystem::create_directories(Host(deep));
  StartMachine(deep);
  ASSERT_GT(host->Disk().CurrentDirectory().size(), 30u);
  WriteStoreFiles(UsedSetup(), EmptyList(), deep);
  std::string before = ReadHost(deep + "/TAV.CFG");
  OpenStore(*store);
  // The length is checked before the record is changed or written, so neither the home directory
  // nor the count reaches the file.
  EXPECT_EQ(RunTimeErrorOf([&] { LoadSetup(*store, nullptr); }), kPathNotFound);
  EXPECT_EQ(ReadHost(deep + "/TAV.CFG"), before);
}

TEST_F(SetupFileTest, ASetupFileShorterThanOneRecordEndsWithError100) {
  SetupRecord r = UsedSetup();
  WriteStoreFiles(r, EmptyList());
  // One byte short of a full record. Opening does not look at the length, so OpenStore succeeds
  // and the error comes with the first read.
  WriteHostBytes("TAV/TAV.CFG", r.bytes.data(), kSetupRecordSize - 1);
  OpenStore(*store);
  EXPECT_EQ(RunTimeErrorOf([&] { ReadSetupRecord(*store); }), kDiskReadError);
  EXPECT_EQ(RunTimeErrorOf([&] { LoadSetup(*store, nullptr); }), kDiskReadError);
}

// Both files are opened for reading and writing: a missing or read-only one ends the program.
TEST_F(SetupFileTest, OpenStoreNeedsBothFilesWritable) {
  struct Case {
    const char* file;
    bool readOnly;  // else missing
    int error;
  };
  for (const Case& c : std::vector<Case>{{"TAV/TAV.CFG", false, kFileNotFound},
                                         {"TAV/TAV.DAT", false, kFileNotFound},
                                         {"TAV/TAV.CFG", true, kAccessDenied},
                                         {"TAV/TAV.DAT", true, kAccessDenied}}) {
    SCOPED_TRACE(std::string(c.file) + (c.readOnly ? " read-only" : " missing"));
    // A read-only file from the round before could not be written over, but it can be removed, so
    // both files are made new each time.
    std::filesystem::remove(Host("TAV/TAV.CFG"));
    std::filesystem::remove(Host("TAV/TAV.DAT"));
    WriteStoreFiles(UsedSetup(), EmptyList());
    if (c.readOnly) {
      MakeHostReadOnly(c.file);
    } else {
      std::filesystem::remove(Host(c.file));
    }
    // OpenStore sets isOpen only after both files are open and does not clear it on failure.
    // Clearing it here lets the check below show that a failed opening did not set it, also when
    // the setup file opened and the list file did not.
    store->isOpen = false;
    EXPECT_EQ(RunTimeErrorOf([&] { OpenStore(*store); }), c.error);
    EXPECT_FALSE(store->isOpen);
  }
}

TEST_F(SetupFileTest, AClosedStoreIsNotRead) {
  WriteStoreFiles(UsedSetup(), EmptyList());
  OpenStore(*store);
  CloseStore(*store);
  EXPECT_EQ(RunTimeErrorOf([&] { ReadSetupRecord(*store); }), kFileNotOpen);
  // Closing checks for an open store before anything else, so a second CloseStore is an error and
  // not a call without effect.
  EXPECT_EQ(RunTimeErrorOf([&] { CloseStore(*store); }), kFileNotOpen);
}

TEST_F(SetupFileTest, AFailedWriteLeavesTheSetupFileWhole) {
  WriteStoreFiles(UsedSetup(), EmptyList());
  std::string before = ReadHost("TAV/TAV.CFG");
  OpenStore(*store);
  ReadSetupRecord(*store);
  store->setup.SetEditorPath("Z:\\USR\\BIN\\NANO");
  FailNthFileOperation(host->Disk(), 1, FileStep::kFirstWrite);
  EXPECT_EQ(RunTimeErrorOf([&] { WriteSetupRecord(*store); }), kDiskWriteError);
  EXPECT_EQ(ReadHost("TAV/TAV.CFG"), before);
  // The failed write leaves the changed record in memory and the store open, so the same call can
  // be repeated without reading or setting the field again.
  WriteSetupRecord(*store);
  SetupRecord onDisk;
  onDisk.bytes = SetupFileBytes(ReadHost("TAV/TAV.CFG"));
  EXPECT_EQ(onDisk.EditorPath(), "Z:\\USR\\BIN\\NANO");
}

// A store file that has gone since OpenStore is not made anew by a write: a list file made
// anew would hold fewer than 20 records, a setup file made anew would hide the loss.
TEST_F(SetupFileTest, AStoreFileGoneSinceOpenStoreIsNotMadeAnew) {
  struct Case {
    const char* file;
    std::function<void(Store&)> write;
  };
  for (const Case& c : std::vector<Case>{
           {"TAV/TAV.CFG", [](Store& s) { WriteSetupRecord(s); }},
           {"TAV/TAV.DAT", [](Store& s) { WriteSlot(s, 3); }},
       }) {
    SCOPED_TRACE(c.file);
    WriteStoreFiles(UsedSetup(), EmptyList());
    OpenStore(*store);
    ReadSetupRecord(*store);
    ReadSlot(*store, 3);
    // The store still keeps the file open, and on a POSIX host a removed file stays usable through
    // an open handle. WriteSetupRecord therefore checks the name again through OpenStoreFile
    // before it writes.
    std::filesystem::remove(Host(c.file));
    EXPECT_EQ(RunTimeErrorOf([&] { c.write(*store); }), kFileNotFound);
    EXPECT_FALSE(HostExists(c.file));
  }
}

TEST_F(SetupFileTest, InHomeDirectoryNamesFilesOfTheHomeDirectory) {
  // Only the record in memory is used, so no store has to be open. A root directory already ends
  // in a backslash and must not get a second one.
  store->setup.SetHomeDirectory("C:\\TAV");
  EXPECT_EQ(InHomeDirectory(*store, "NET.A02"), "C:\\TAV\\NET.A02");
  store->setup.SetHomeDirectory("C:\\");
  EXPECT_EQ(InHomeDirectory(*store, "NET.A02"), "C:\\NET.A02");
}

}  // namespace
}  // namespace bv
