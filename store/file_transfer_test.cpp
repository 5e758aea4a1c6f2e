/*
 * Checks the copy, attribute and comparison functions by preparing files on the host, calling one
 * function through the store and reading the host files back. A bare name such as SOURCE.A01 is
 * the host file TAV/SOURCE.A01, while C:\AUTOEXEC.BAT is AUTOEXEC.BAT in the host root, so each
 * test can look at one file from both sides. Calls that must fail run inside RunTimeErrorOf, which
 * gives the error number, and the target is examined afterwards. The comparison tests start from a
 * root pair made with CopyFileWithStamp, so any difference found comes from what the test changed.
 */
#include "store/file_transfer.h"

#include "host/disk/disk_faults_fixture.h"
#include "store/store_fixture.h"

namespace bv {
namespace {

using FileTransferTest = StoreTest;

// Covers a new target, an empty source and a source shorter than the old target, where bytes left
// from the old file would show. The binary case gives its length of 4 because its first byte is
// zero and a plain literal would end there; its 0x1A is the DOS end-of-file character, at which a
// text-mode copy could stop.
TEST_F(FileTransferTest, ACopyKeepsContentsSizeAndStamp) {
  struct Case {
    const char* what;
    std::string contents;
    const char* oldTarget;  // nullptr: no target yet
  };
  for (const Case& c : std::vector<Case>{
           {"12 bytes over nothing", "ECHO OFF\r\nX\n", nullptr},
           {"empty source", "", "OLD LONGER CONTENTS\r\n"},
           {"binary bytes over a longer file", std::string("\0\x1A\r\xFF", 4),
            "0123456789012345678901234567890"},
       }) {
    SCOPED_TRACE(c.what);
    WriteHost("TAV/SOURCE.A01", c.contents);
    Stamp("SOURCE.A01", 1992, 1, 3, 9, 5, 4);
    // The previous case leaves a target behind, so it is removed to let a nullptr case really
    // start without one.
    std::filesystem::remove(Host("AUTOEXEC.BAT"));
    if (c.oldTarget) WriteHost("AUTOEXEC.BAT", c.oldTarget);

    CopyFileWithStamp(*store, "SOURCE.A01", "C:\\AUTOEXEC.BAT");

    EXPECT_EQ(ReadHost("AUTOEXEC.BAT"), c.contents);
    DosStamp copied = StampOf("C:\\AUTOEXEC.BAT");
    EXPECT_EQ(copied.year, 1992);
    EXPECT_EQ(copied.month, 1);
    EXPECT_EQ(copied.day, 3);
    EXPECT_EQ(copied.hour, 9);
    EXPECT_EQ(copied.minute, 5);
    EXPECT_EQ(copied.second, 4);
    // The host time is carried over exactly, not only to the two seconds of DOS.
    struct stat source, target;
    // These are ASSERTs because a failed stat would leave the structures unset and the time
    // comparisons below without meaning.
    ASSERT_EQ(stat(Host("TAV/SOURCE.A01").c_str(), &source), 0);
    ASSERT_EQ(stat(Host("AUTOEXEC.BAT").c_str(), &target), 0);
    EXPECT_EQ(target.st_mtim.tv_sec, source.st_mtim.tv_sec);
    EXPECT_EQ(target.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
  }
}

// A missing source must not leave an empty X.BAT behind, and a read-only target must keep its old
// contents.
TEST_F(FileTransferTest, ACopyThatCannotBeMadeEndsTheProgram) {
  WriteHost("TAV/SOURCE.A01", "ECHO\r\n");
  EXPECT_EQ(RunTimeErrorOf([&] { CopyFileWithStamp(*store, "NOSUCH.A01", "C:\\X.BAT"); }),
            kFileNotFound);
  EXPECT_FALSE(HostExists("X.BAT"));
  WriteHost("AUTOEXEC.BAT", "ROOT\r\n");
  MakeHostReadOnly("AUTOEXEC.BAT");
  EXPECT_EQ(RunTimeErrorOf([&] { CopyFileWithStamp(*store, "SOURCE.A01", "C:\\AUTOEXEC.BAT"); }),
            kAccessDenied);
  EXPECT_EQ(ReadHost("AUTOEXEC.BAT"), "ROOT\r\n");
}

TEST_F(FileTransferTest, AFailedCopyLeavesTheTargetWhole) {
  WriteHost("TAV/SOURCE.A01", "NEW CONTENTS\r\nTWO LINES\r\n");
  WriteHost("AUTOEXEC.BAT", "OLD ROOT FILE\r\n");
  Stamp("C:\\AUTOEXEC.BAT", 1991, 5, 5, 5, 5, 4);
  // CopyToRoot goes through the same failure as the plain copy, because it handles attributes
  // around the copy and must leave the root file just as whole.
  for (auto copy : std::vector<std::function<void()>>{
           [&] { CopyFileWithStamp(*store, "SOURCE.A01", "C:\\AUTOEXEC.BAT"); },
           [&] { CopyToRoot(*store, "SOURCE.A01", "C:\\AUTOEXEC.BAT"); },
       }) {
    FailNthFileOperation(host->Disk(), 1, FileStep::kFirstWrite);
    EXPECT_EQ(RunTimeErrorOf(copy), kDiskWriteError);
    // The count goes back to 0, which names no operation, before the target is checked and the
    // next round begins.
    FailNthFileOperation(host->Disk(), 0);
    EXPECT_EQ(ReadHost("AUTOEXEC.BAT"), "OLD ROOT FILE\r\n");
    // The year is enough to tell the stamps apart: the source was written just now and never
    // stamped, so 1991 can only be the old target's.
    EXPECT_EQ(StampOf("C:\\AUTOEXEC.BAT").year, 1991);
  }
}

TEST_F(FileTransferTest, ReadOnlyTestAndAttributes) {
  WriteHost("AUTOEXEC.BAT", "X\r\n");
  EXPECT_FALSE(IsReadOnly(*store, "C:\\AUTOEXEC.BAT"));
  // A missing file counts as not read-only instead of ending the program.
  EXPECT_FALSE(IsReadOnly(*store, "C:\\NOSUCH.BAT"));
  SetAttributes(*store, "C:\\AUTOEXEC.BAT", attr::kReadOnly);
  EXPECT_TRUE(IsReadOnly(*store, "C:\\AUTOEXEC.BAT"));
  // Looks at the host file itself, so the attribute must have reached the disk and not only the
  // answer of IsReadOnly.
  EXPECT_TRUE(HostReadOnly("AUTOEXEC.BAT"));
  SetAttributes(*store, "C:\\AUTOEXEC.BAT", attr::kArchive);
  EXPECT_FALSE(IsReadOnly(*store, "C:\\AUTOEXEC.BAT"));
  // Failures are ignored.
  SetAttributes(*store, "C:\\NOSUCH.BAT", attr::kReadOnly);
  SetAttributes(*store, "Q:\\NOSUCH.BAT", attr::kArchive);
  EXPECT_FALSE(HostExists("NOSUCH.BAT"));
}

// The attribute afterwards depends on the setting alone, not on what the root file had before: "N"
// clears a read-only attribute and "Y" sets it even on a root file that the copy has just created.
TEST_F(FileTransferTest, CopyToRootHandlesTheReadOnlyAttribute) {
  struct Case {
    const char* rootReadOnlySetting;
    bool rootExists;
    bool rootReadOnlyBefore;
    bool rootReadOnlyAfter;
  };
  for (const Case& c : std::vector<Case>{
           {"N", true, true, false},
           {"N", true, false, false},
           {"Y", true, true, true},
           {"Y", true, false, true},
           {"Y", false, false, true},
           {"y", true, true, false},  // only a capital Y keeps the root read-only
       }) {
    SCOPED_TRACE(std::string(c.rootReadOnlySetting) + (c.rootExists ? " existing" : " new") +
                 (c.rootReadOnlyBefore ? " read-only" : ""));
    store->setup.SetRootReadOnly(c.rootReadOnlySetting);
    WriteHost("TAV/NET.A02", "ECHO NET\r\n");
    std::filesystem::remove(Host("AUTOEXEC.BAT"));
    if (c.rootExists) {
      WriteHost("AUTOEXEC.BAT", "OLD\r\n");
      if (c.rootReadOnlyBefore) MakeHostReadOnly("AUTOEXEC.BAT");
    }
    CopyToRoot(*store, "NET.A02", "C:\\AUTOEXEC.BAT");
    EXPECT_EQ(ReadHost("AUTOEXEC.BAT"), "ECHO NET\r\n");
    EXPECT_EQ(HostReadOnly("AUTOEXEC.BAT"), c.rootReadOnlyAfter);
    // Compared after the attribute was set, so this also shows that changing the attribute leaves
    // the copied stamp alone.
    EXPECT_TRUE(StampOf("C:\\AUTOEXEC.BAT").SameDosStamp(StampOf("NET.A02")));
    // Makes the root file writable again, so a "Y" case leaves no read-only file for the next
    // round or the clean-up.
    ASSERT_EQ(chmod(Host("AUTOEXEC.BAT").c_str(), 0644), 0);
  }
}

TEST_F(FileTransferTest, CopyToRootOfAMissingStoredFileEndsWithError2) {
  store->setup.SetRootReadOnly("N");
  WriteHost("AUTOEXEC.BAT", "OLD\r\n");
  EXPECT_EQ(RunTimeErrorOf([&] { CopyToRoot(*store, "NOSUCH.A02", "C:\\AUTOEXEC.BAT"); }),
            kFileNotFound);
  EXPECT_EQ(ReadHost("AUTOEXEC.BAT"), "OLD\r\n");
}

// The active configuration "Network" in slot 2 (NET.A02 / NET.C02 in C:\TAV) against the
// root files of C:\.
class RootComparisonTest : public StoreTest {
 public:
  // The stored files are stamped before they are copied, since a copy takes the stamp its source
  // has at that moment. The two stamps lie 2 seconds apart, the smallest step a DOS stamp can
  // show.
  void SetUp() override {
    StoreTest::SetUp();
    std::vector<ConfigEntry> list = EmptyList();
    Use(list, 1, "Games", "GAMES");
    Use(list, 2, "Network", "NET");
    OpenWith(UsedSetup(), list);
    WriteHost("TAV/NET.A02", "REM Network / AUTOEXEC.BAT\r\nECHO OFF\r\n");
    WriteHost("TAV/NET.C02", "REM Network / CONFIG.SYS\r\nFILES=30\r\n");
    Stamp("NET.A02", 1992, 1, 3, 9, 5, 4);
    Stamp("NET.C02", 1992, 1, 3, 9, 5, 6);
    CopyFileWithStamp(*store, "NET.A02", "C:\\AUTOEXEC.BAT");
    CopyFileWithStamp(*store, "NET.C02", "C:\\CONFIG.SYS");
  }
  // Goes through the setup file because CompareWithRoot reads the record afresh and would lose a
  // value set only in memory. The read comes first so that the write keeps the other fields.
  void SetRootReadOnly(const std::string& value) {
    ReadSetupRecord(*store);
    store->setup.SetRootReadOnly(value);
    WriteSetupRecord(*store);
  }
};

TEST_F(RootComparisonTest, Cases) {
  struct Case {
    const char* what;
    std::function<void(RootComparisonTest&)> change;
    bool autoexecDiffers, configDiffers, bothDiffer;
  };
  std::vector<Case> cases = {
      {"copies match", [](RootComparisonTest&) {}, false, false, false},
      {"same size, saved later",
       [](RootComparisonTest& t) {
         // "ECHO  ON" has two blanks to be as long as "ECHO OFF", so both files have 38 bytes and
         // only the stamp, 9:05:08 against 9:05:04, tells them apart.
         t.WriteHost("AUTOEXEC.BAT", "REM Network / AUTOEXEC.BAT\r\nECHO  ON\r\n");
         t.Stamp("C:\\AUTOEXEC.BAT", 1992, 1, 3, 9, 5, 8);
       },
       true, false, false},
      {"other contents, same size and stamp",
       [](RootComparisonTest& t) {
         // FILES=99 is as long as FILES=30 and the stamp is put back, so the files count as equal:
         // contents are not compared.
         t.WriteHost("CONFIG.SYS", "REM Network / CONFIG.SYS\r\nFILES=99\r\n");
         t.Stamp("C:\\CONFIG.SYS", 1992, 1, 3, 9, 5, 6);
       },
       false, false, false},
      {"other size, same stamp",
       [](RootComparisonTest& t) {
         // 10 bytes against the stored 36, with the stamp put back, so the size alone must decide.
         t.WriteHost("CONFIG.SYS", "FILES=30\r\n");
         t.Stamp("C:\\CONFIG.SYS", 1992, 1, 3, 9, 5, 6);
       },
       false, true, false},
      {"root CONFIG.SYS missing",
       [](RootComparisonTest& t) { std::filesystem::remove(t.Host("CONFIG.SYS")); }, false, true,
       false},
      {"both missing",
       [](RootComparisonTest& t) {
         std::filesystem::remove(t.Host("CONFIG.SYS"));
         std::filesystem::remove(t.Host("AUTOEXEC.BAT"));
       },
       true, true, true},
      {"a directory where the root file should be",
       [](RootComparisonTest& t) {
         std::filesystem::remove(t.Host("AUTOEXEC.BAT"));
         // A directory of that name does not count as the root file, so the result is the same as
         // for a missing one.
         std::filesystem::create_directory(t.Host("AUTOEXEC.BAT"));
       },
       true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp once and runs TearDown after the last case, so calling
    // them in this order keeps them paired.
    TearDown();  // a fresh machine for every case
    SetUp();
    c.change(*this);
    // The flags start opposite to the expected bothDiffer: all false when both files are missing,
    // all true otherwise. A comparison that sets nothing therefore fails in every case.
    store->AutoexecDiffers = store->ConfigDiffers = store->BothDiffer = !c.bothDiffer;
    CompareWithRoot(*store);
    EXPECT_EQ(store->AutoexecDiffers, c.autoexecDiffers);
    EXPECT_EQ(store->ConfigDiffers, c.configDiffers);
    EXPECT_EQ(store->BothDiffer, c.bothDiffer);
    // The current entry holds the active configuration's slot.
    EXPECT_EQ(store->entry.FileName(), "NET");
  }
}

TEST_F(RootComparisonTest, AfterwardsAnExistingRootFileIsReadOnlyExactlyWhenAsked) {
  // The second "N" matters: CONFIG.SYS enters that round still read-only from the "Y" round, so
  // the comparison has to clear the attribute on both files.
  for (const char* setting : {"N", "Y", "N"}) {
    SCOPED_TRACE(setting);
    SetRootReadOnly(setting);
    MakeHostReadOnly("AUTOEXEC.BAT");  // one read-only, one writable before
    CompareWithRoot(*store);
    bool readOnly = std::string(setting) == "Y";
    EXPECT_EQ(HostReadOnly("AUTOEXEC.BAT"), readOnly);
    EXPECT_EQ(HostReadOnly("CONFIG.SYS"), readOnly);
    EXPECT_FALSE(store->AutoexecDiffers);  // the attribute is not part of the stamp
    EXPECT_FALSE(store->ConfigDiffers);
  }
  // Setting the attribute must not create a root file that is missing.
  std::filesystem::remove(Host("CONFIG.SYS"));
  SetRootReadOnly("Y");
  CompareWithRoot(*store);
  EXPECT_FALSE(HostExists("CONFIG.SYS"));
}

TEST_F(RootComparisonTest, AnActiveDescriptionInNoSlotTouchesNothing) {
  // An empty description is in no slot either, though the lowest free slot has an empty one.
  for (const char* active : {"Deleted Long Ago", ""}) {
    SCOPED_TRACE(active);
    TearDown();
    SetUp();
    ReadSetupRecord(*store);
    store->setup.SetActiveDescription(active);
    WriteSetupRecord(*store);
    MakeHostReadOnly("AUTOEXEC.BAT");  // RootReadOnly is "N": a comparison would clear it
    std::filesystem::remove(Host("CONFIG.SYS"));
    // With AUTOEXEC.BAT matching and CONFIG.SYS missing, a comparison would give false, true,
    // false. The flags start as the reverse of each, so any one that is written shows.
    store->AutoexecDiffers = true;
    store->ConfigDiffers = false;
    store->BothDiffer = true;
    CompareWithRoot(*store);
    EXPECT_TRUE(store->AutoexecDiffers);
    EXPECT_FALSE(store->ConfigDiffers);
    EXPECT_TRUE(store->BothDiffer);
    EXPECT_TRUE(HostReadOnly("AUTOEXEC.BAT"));
    if (*active != '\0') {
      EXPECT_EQ(store->entry.Description(), "");  // slot 20 was read last
    }
  }
}

TEST_F(RootComparisonTest, TheComparisonReadsTheSetupFileAfresh) {
  // Another part changed the active configuration on disk; the record in memory is old.
  ReadSetupRecord(*store);
  SetupRecord memory = store->setup;
  store->setup.SetActiveDescription("Games");
  WriteSetupRecord(*store);
  // Memory now says Network while the file says Games. No write is pending after WriteSetupRecord,
  // so the next read really goes to the file.
  store->setup = memory;
  WriteHost("TAV/GAMES.A01", "ECHO GAMES\r\n");
  WriteHost("TAV/GAMES.C01", "FILES=30\r\n");
  // The root still holds the Network pair of 38 and 36 bytes, and the Games files have 12 and 10,
  // so both differ whatever their stamps. A comparison using the old record would have found a
  // match.
  CompareWithRoot(*store);
  EXPECT_TRUE(store->BothDiffer);
  EXPECT_EQ(store->entry.FileName(), "GAMES");
}

// Unlike a missing root file, which is only a difference, a missing stored file leaves nothing to
// compare with and ends the program.
TEST_F(RootComparisonTest, AMissingStoredFileEndsWithError2) {
  std::filesystem::remove(Host("TAV/NET.C02"));
  EXPECT_EQ(RunTimeErrorOf([&] { CompareWithRoot(*store); }), kFileNotFound);
}

}  // namespace
}  // namespace bv
