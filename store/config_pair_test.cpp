#include "store/config_pair.h"

#include <set>

#include "host/disk/disk_faults_fixture.h"
#include "store/store_fixture.h"

namespace bv {
namespace {

// The list names NET.A02 and NET.C02, but SetUp creates neither file. A test that needs them
// writes them first, and one that does not gets the missing-file case.
class ConfigPairTest : public StoreTest {
 public:
  // The host names in the home directory, temporary files included.
  std::set<std::string> HomeFiles() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Host("TAV"))) {
      names.insert(e.path().filename().string());
    }
    return names;
  }
  // Slot 2 "Network" with the pair NET.A02 / NET.C02; slot 3 free, once "GONE".
  void SetUp() override {
    StoreTest::SetUp();
    std::vector<ConfigEntry> list = EmptyList();
    // Slot 3 has no description yet keeps a FileName, so a lookup by name that ignored whether a
    // slot is in use would wrongly find GONE.
    Use(list, 2, "Network", "NET");
    Use(list, 3, "", "GONE");
    OpenWith(UsedSetup(), list);
  }
};

TEST_F(ConfigPairTest, NamesAndHeaders) {
  ConfigEntry e;
  e.SetFileName("CONFIG3");
  e.SetAutoexecExt("A03");
  e.SetConfigExt("C03");
  EXPECT_EQ(StoredFileName(e, FilePart::Autoexec), "CONFIG3.A03");
  EXPECT_EQ(StoredFileName(e, FilePart::Config), "CONFIG3.C03");
  EXPECT_EQ(HeaderLine("Network", FilePart::Autoexec), "REM Network / AUTOEXEC.BAT");
  EXPECT_EQ(HeaderLine("Network", FilePart::Config), "REM Network / CONFIG.SYS");
  // A 45-character description gives 4 for "REM ", 45, and 15 for " / AUTOEXEC.BAT", which makes
  // 64.
  EXPECT_EQ(HeaderLine(std::string(45, 'D'), FilePart::Autoexec).size(), 64u);
}

// A record names a stored file only when its FileName is a DOS base name and the part's
// extension is its slot's own; then the path is the home directory's.
TEST_F(ConfigPairTest, OnlyASoundRecordNamesAStoredFile) {
  struct Case {
    std::string fileName, autoexecExt, configExt;
    int slot;
    std::string autoexec, config;  // StoredFilePath, "" for none
  };
  // The two parts are judged separately: a wrong extension on one leaves the path of the other
  // valid, while a bad FileName or slot number empties both. Extensions are compared exactly, so
  // a03 fails for slot 3. NUL is refused although it is made of plain letters.
  const std::vector<Case> cases = {
      {"CONFIG3", "A03", "C03", 3, "C:\\TAV\\CONFIG3.A03", "C:\\TAV\\CONFIG3.C03"},
      {"NET", "A12", "C12", 12, "C:\\TAV\\NET.A12", "C:\\TAV\\NET.C12"},
      {"..\\EVIL", "A01", "C01", 1, "", ""},
      {"Z:\\E", "A01", "C01", 1, "", ""},
      {"\\DOS\\E", "A01", "C01", 1, "", ""},
      {"A.B", "A01", "C01", 1, "", ""},
      {"NUL", "A01", "C01", 1, "", ""},
      {"", "A01", "C01", 1, "", ""},
      {"CONFIG3", "A04", "C03", 3, "", "C:\\TAV\\CONFIG3.C03"},  // another slot's extension
      {"CONFIG3", "A03", "..\\", 3, "C:\\TAV\\CONFIG3.A03", ""},
      {"CONFIG3", "a03", "C03", 3, "", "C:\\TAV\\CONFIG3.C03"},
      {"CONFIG3", "A03", "C03", 0, "", ""},   // no such slot
      {"CONFIG3", "A03", "C03", 21, "", ""},  // no such slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName + "." + c.autoexecExt + " slot " + std::to_string(c.slot));
    ConfigEntry e;
    e.SetFileName(c.fileName);
    e.SetAutoexecExt(c.autoexecExt);
    e.SetConfigExt(c.configExt);
    EXPECT_EQ(StoredFilePath(*store, e, c.slot, FilePart::Autoexec), c.autoexec);
    EXPECT_EQ(StoredFilePath(*store, e, c.slot, FilePart::Config), c.config);
    // No test file exists under these names, so the expected 0 for a sound record shows that
    // RequireStoredFile checks the record only; whether the file is there comes out when it is
    // opened.
    EXPECT_EQ(RunTimeErrorOf([&] { RequireStoredFile(*store, e, c.slot, FilePart::Autoexec); }),
              c.autoexec.empty() ? 2 : 0);
  }
}

TEST_F(ConfigPairTest, ReheadDropsEmptyAndRemarkLinesUnderTheNewHeader) {
  // Only the first three characters decide, in upper case: REMOVE.EXE /Q is dropped as a remark
  // although it is a command, while the "rem mouse driver" line stays.
  WriteHost("TAV/NET.A02",
            "REM Old Name / AUTOEXEC.BAT\r\n"
            "ECHO OFF\r\n"
            "\r\n"
            "REM load the mouse\r\n"
            "rem mouse driver\r\n"
            "REMOVE.EXE /Q\r\n"
            "PATH C:\\DOS\r\n");
  EXPECT_TRUE(ReheadStoredFile(*store, "NET.A02", "Network", FilePart::Autoexec));
  EXPECT_EQ(ReadHost("TAV/NET.A02"),
            "REM Network / AUTOEXEC.BAT\r\n"
            "ECHO OFF\r\n"
            "rem mouse driver\r\n"
            "PATH C:\\DOS\r\n");
}

TEST_F(ConfigPairTest, ReheadOfAMissingFileCreatesTheHeaderAlone) {
  // A false answer means the file was not there before. The rewrite then reports file not found,
  // and StageRehead stages a file with just the header instead of failing.
  EXPECT_FALSE(ReheadStoredFile(*store, "NET.A02", "Network", FilePart::Autoexec));
  EXPECT_FALSE(ReheadStoredFile(*store, "NET.C02", "Network", FilePart::Config));
  EXPECT_EQ(ReadHost("TAV/NET.A02"), "REM Network / AUTOEXEC.BAT\r\n");
  EXPECT_EQ(ReadHost("TAV/NET.C02"), "REM Network / CONFIG.SYS\r\n");
}

TEST_F(ConfigPairTest, ReheadKeepsEveryLineOfALongFileAndCutsLongLines) {
  // The lines end in CR LF, LF and CR by turns, and each comes out with CR LF. The first one
  // starts with a blank, so its first three characters are " RE" and it is no remark.
  std::string text = " REM not a remark: blank first\r\nRem mixed case\nlone LF\rlone CR\r\n";
  std::string expected =
      "REM Network / CONFIG.SYS\r\n REM not a remark: blank first\r\n"
      "Rem mixed case\r\nlone LF\r\nlone CR\r\n";
  for (int i = 1; i <= 500; ++i) {
    text += "DEVICE=C:\\DRV\\D" + std::to_string(i) + ".SYS\r\n";
    expected += "DEVICE=C:\\DRV\\D" + std::to_string(i) + ".SYS\r\n";
  }
  // The 300-character line is cut to 255, and what follows character 26 is lost. The literal is
  // split after \x1A because a hex escape takes in every hex digit that follows, and the A and F
  // of AFTER are hex digits.
  text += std::string(300, 'L') + "\r\n" + "LAST\x1A" + "AFTER THE END\r\n";
  expected += std::string(255, 'L') + "\r\n" + "LAST\r\n";
  WriteHost("TAV/NET.C02", text);
  EXPECT_TRUE(ReheadStoredFile(*store, "NET.C02", "Network", FilePart::Config));
  EXPECT_EQ(ReadHost("TAV/NET.C02"), expected);
}

TEST_F(ConfigPairTest, AppendWithoutRemarksKeepsBlankLinesAndTheTargetsLines) {
  // The blank line must survive here, unlike in a re-heading, and the source must come through
  // unchanged.
  WriteHost("TAV/SOURCE.TXT", "FILES=30\r\n\r\nREM x\r\nBUFFERS=20\r\n");
  WriteHost("TAV/NET.C02", "REM Network / CONFIG.SYS\r\n");
  AppendWithoutRemarks(*store, "SOURCE.TXT", "NET.C02");
  EXPECT_EQ(ReadHost("TAV/NET.C02"), "REM Network / CONFIG.SYS\r\nFILES=30\r\n\r\nBUFFERS=20\r\n");
  EXPECT_EQ(ReadHost("TAV/SOURCE.TXT"), "FILES=30\r\n\r\nREM x\r\nBUFFERS=20\r\n");
}

TEST_F(ConfigPairTest, AppendWithoutRemarksTargets) {
  struct Case {
    const char* what;
    const char* target;  // nullptr: no target file
    const char* expected;
  };
  // REM H stays in the target because only source lines are filtered; REMARK from the source goes.
  // An unfinished X first gets a CR LF. In the last case the bytes are cut at character 26, which
  // leaves a text already ending in LF, so no extra line end is added.
  for (const Case& c : std::vector<Case>{
           {"missing target is created", nullptr, "A\r\n"},
           {"target's last line without a line end", "REM H\r\nX", "REM H\r\nX\r\nA\r\n"},
           {"target ending in character 26", "REM H\r\n\x1A", "REM H\r\nA\r\n"},
       }) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's result, so that a case without a target really starts without
    // one.
    std::filesystem::remove(Host("TAV/T.TXT"));
    if (c.target) WriteHost("TAV/T.TXT", c.target);
    WriteHost("TAV/S.TXT", "REMARK\r\nA\r\n");
    AppendWithoutRemarks(*store, "S.TXT", "T.TXT");
    EXPECT_EQ(ReadHost("TAV/T.TXT"), c.expected);
  }
  // The target's own lines are not cut, nor reformatted.
  std::string longLine(300, 'L');
  // The target is taken as raw bytes, not as text lines, so neither the 255-character limit nor
  // the change to CR LF touches its 300 characters and bare LF.
  WriteHost("TAV/T.TXT", longLine + "\n");
  AppendWithoutRemarks(*store, "S.TXT", "T.TXT");
  EXPECT_EQ(ReadHost("TAV/T.TXT"), longLine + "\nA\r\n");
}

TEST_F(ConfigPairTest, AppendFromAMissingSourceEndsWithError2) {
  // The source is read before the target is replaced, so the error comes while KEEP is still
  // untouched on disk.
  WriteHost("TAV/T.TXT", "KEEP\r\n");
  EXPECT_EQ(RunTimeErrorOf([&] { AppendWithoutRemarks(*store, "NOSUCH.TXT", "T.TXT"); }),
            kFileNotFound);
  EXPECT_EQ(ReadHost("TAV/T.TXT"), "KEEP\r\n");
}

TEST_F(ConfigPairTest, RepairHeadersLeavesACorrectHeaderAlone) {
  // The second remark line and the bare LF at the end would both change in a rewrite, so equal
  // contents show that none took place.
  const std::string autoexec = "REM Network / AUTOEXEC.BAT\r\nREM keep me\r\n\r\nECHO OFF\n";
  const std::string config = "REM Network / CONFIG.SYS\r\nREM mine\r\nFILES=30\r\n";
  WriteHost("TAV/NET.A02", autoexec);
  WriteHost("TAV/NET.C02", config);
  Stamp("NET.A02", 1992, 1, 3, 9, 5, 4);
  DosStamp before = StampOf("NET.A02");
  RepairHeaders(*store, "NET");
  EXPECT_EQ(ReadHost("TAV/NET.A02"), autoexec);
  EXPECT_EQ(ReadHost("TAV/NET.C02"), config);
  EXPECT_TRUE(StampOf("NET.A02").SameDosStamp(before));  // not even rewritten
  // RepairSlotHeaders reads the slot into the store's current entry, and it stays there for the
  // caller even when no file needed repair.
  EXPECT_EQ(store->entry.Description(), "Network");
}

TEST_F(ConfigPairTest, RepairHeadersAfterTheFirstLineWasChanged) {
  // The user changed the AUTOEXEC header's case; the CONFIG part lost its header.
  WriteHost("TAV/NET.A02", "REM network / AUTOEXEC.BAT\r\nREM keep me?\r\n\r\nECHO OFF\r\n");
  // With no header to replace, the new one goes in front of FILES=30 and that line is kept. REMARK
  // is dropped as a remark; the blank line and the lower-case rem stay.
  WriteHost("TAV/NET.C02", "FILES=30\r\n\r\nREMARK\r\nrem small\r\n");
  // A work file left from an interrupted repair must not leak its lines in.
  WriteHost("TAV/TEMPFILE.A02", "STALE LINE\r\n");
  RepairHeaders(*store, "NET");
  // The header comparison is exact, so "network" for "Network" is enough to cause a rewrite, and
  // that rewrite also removes the user's own "REM keep me?" line.
  EXPECT_EQ(ReadHost("TAV/NET.A02"), "REM Network / AUTOEXEC.BAT\r\n\r\nECHO OFF\r\n");
  EXPECT_EQ(ReadHost("TAV/NET.C02"), "REM Network / CONFIG.SYS\r\nFILES=30\r\n\r\nrem small\r\n");
  EXPECT_FALSE(HostExists("TAV/TEMPFILE.C02"));
}

TEST_F(ConfigPairTest, RepairHeadersOfAnEmptyFileGivesTheHeaderAlone) {
  // An empty file is not an error, unlike a missing one: its first line merely differs from the
  // header. The other file is already right, so only this one is staged.
  WriteHost("TAV/NET.A02", "");
  WriteHost("TAV/NET.C02", "REM Network / CONFIG.SYS\r\n");
  RepairHeaders(*store, "NET");
  EXPECT_EQ(ReadHost("TAV/NET.A02"), "REM Network / AUTOEXEC.BAT\r\n");
}

TEST_F(ConfigPairTest, RepairHeadersPassesOverFreeSlotsAndUnknownNames) {
  // Neither file has a header, so a repair that took the free slot 3 for a match would alter both.
  WriteHost("TAV/GONE.A03", "ECHO OFF\r\n");
  WriteHost("TAV/GONE.C03", "FILES=30\r\n");
  RepairHeaders(*store, "GONE");
  RepairHeaders(*store, "NOBODY");
  EXPECT_EQ(ReadHost("TAV/GONE.A03"), "ECHO OFF\r\n");
  EXPECT_EQ(ReadHost("TAV/GONE.C03"), "FILES=30\r\n");
}

TEST_F(ConfigPairTest, RepairHeadersOfAMissingStoredFileEndsWithError2) {
  // The first file is present and correct, so the error has to come from the missing NET.C02.
  WriteHost("TAV/NET.A02", "REM Network / AUTOEXEC.BAT\r\n");
  EXPECT_EQ(RunTimeErrorOf([&] { RepairHeaders(*store, "NET"); }), kFileNotFound);
}

// Every rewrite of a stored file: when the write fails part-way, the file keeps its old
// contents whole.
TEST_F(ConfigPairTest, AFailedRewriteLeavesTheFileWhole) {
  const std::string old = "REM Old / AUTOEXEC.BAT\r\nECHO OFF\r\nREM x\r\nPATH C:\\DOS\r\n";
  struct Case {
    const char* what;
    std::function<void(Store&)> rewrite;
  };
  for (const Case& c : std::vector<Case>{
           {"ReheadStoredFile",
            [](Store& s) { ReheadStoredFile(s, "NET.A02", "Network", FilePart::Autoexec); }},
           {"AppendWithoutRemarks", [](Store& s) { AppendWithoutRemarks(s, "S.TXT", "NET.A02"); }},
           {"RepairHeaders", [](Store& s) { RepairHeaders(s, "NET"); }},
       }) {
    SCOPED_TRACE(c.what);
    WriteHost("TAV/NET.A02", old);
    WriteHost("TAV/NET.C02", "REM Network / CONFIG.SYS\r\n");
    WriteHost("TAV/S.TXT", "FILES=30\r\n");
    Stamp("NET.A02", 1991, 5, 5, 5, 5, 4);
    FailNthFileOperation(host->Disk(), 1, FileStep::kFirstWrite);
    EXPECT_EQ(RunTimeErrorOf([&] { c.rewrite(*store); }), kDiskWriteError);
    FailNthFileOperation(host->Disk(), 0);
    EXPECT_EQ(ReadHost("TAV/NET.A02"), old);
    EXPECT_EQ(StampOf("NET.A02").year, 1991);
    EXPECT_EQ(HomeFiles(),
              (std::set<std::string>{"NET.A02", "NET.C02", "S.TXT", "TAV.CFG", "TAV.DAT"}));
  }
  // A file that is made new is not there at all after a failure, not there in part.
  for (const Case& c : std::vector<Case>{
           {"ReheadStoredFile",
            [](Store& s) { ReheadStoredFile(s, "NEW.A02", "Network", FilePart::Autoexec); }},
           {"AppendWithoutRemarks", [](Store& s) { AppendWithoutRemarks(s, "S.TXT", "NEW.A02"); }},
       }) {
    SCOPED_TRACE(std::string(c.what) + " of a new file");
    FailNthFileOperation(host->Disk(), 1, FileStep::kFirstWrite);
    EXPECT_EQ(RunTimeErrorOf([&] { c.rewrite(*store); }), kDiskWriteError);
    FailNthFileOperation(host->Disk(), 0);
    EXPECT_EQ(HomeFiles(),
              (std::set<std::string>{"NET.A02", "NET.C02", "S.TXT", "TAV.CFG", "TAV.DAT"}));
  }
}

TEST_F(ConfigPairTest, AReadOnlyStoredFileIsNotRewritten) {
  WriteHost("TAV/NET.A02", "ECHO OFF\r\n");
  MakeHostReadOnly("TAV/NET.A02");
  // Being able to read the old lines is not enough: the rewrite as a whole must fail and leave the
  // contents alone.
  EXPECT_EQ(
      RunTimeErrorOf([&] { ReheadStoredFile(*store, "NET.A02", "Network", FilePart::Autoexec); }),
      kAccessDenied);
  EXPECT_EQ(ReadHost("TAV/NET.A02"), "ECHO OFF\r\n");
}

// A stored file is passed over by the move only when it is cleanly not there. One whose
// directory cannot be listed (the host spells its name in small letters, so the lookup lists
// the home directory) ends the move with the disk's read error, nothing renamed and the record
// not written: the re-heading after a move would otherwise make the file afresh, its lines
// gone.
TEST_F(ConfigPairTest, AMoveTakesAFileItCannotLookUpForAnErrorNotForAMissingFile) {
  struct Case {
    const char* what;
    bool autoexecThere;  // NET.A02 is on the disk (as net.a02)
    int failedListing;   // the listing that fails (0: none)
    int error;           // the run-time error the move ends with (0: none)
  };
  const Case cases[] = {
      {"a listing fails", true, 1, kDiskReadError},
      {"the stored file is missing", false, 0, 0},
      {"the stored file is there", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Host("TAV/net.a02"));
    std::filesystem::remove(Host("TAV/NEW.A02"));
    StartMachine("TAV");
    store->setup = UsedSetup();
    if (c.autoexecThere) WriteHost("TAV/net.a02", "REM Network / AUTOEXEC.BAT\r\nPATH C:\\NET\r\n");
    ConfigEntry from = EmptyList()[1];  // slot 2's extensions
    from.SetDescription("Network");
    from.SetFileName("NET");
    ConfigEntry to = from;
    to.SetFileName("NEW");
    bool recorded = false;
    FailNthFileOperation(host->Disk(), c.failedListing, FileStep::kList);
    EXPECT_EQ(
        RunTimeErrorOf([&] { MoveStoredPair(*store, from, to, 2, [&] { recorded = true; }); }),
        c.error);
    FailNthFileOperation(host->Disk(), 0);
    EXPECT_EQ(recorded, c.error == 0);
    EXPECT_EQ(HostExists("TAV/net.a02"), c.autoexecThere && c.error != 0);
    EXPECT_EQ(HostExists("TAV/NEW.A02"), c.autoexecThere && c.error == 0);
  }
}

}  // namespace
}  // namespace bv
