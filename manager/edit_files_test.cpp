#include "manager/edit_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

constexpr DosKey kEnterKey = Ordinary(13);
constexpr DosKey kEscKey = Ordinary(27);
constexpr DosKey kDownKey = Extended(scan::kDown);
constexpr DosKey kAltAKey = Extended(scan::kAltA);
constexpr DosKey kAltCKey = Extended(scan::kAltC);

constexpr char kEditor[] = "Z:\\USR\\BIN\\VI";
constexpr char kAutoexec[] = "C:\\TAV\\SECOND.A02";
constexpr char kConfig[] = "C:\\TAV\\SECOND.C02";

using Lines_ = std::vector<std::string>;  // a text file line by line

class EditFilesTest : public TavMachine {
 protected:
  // Two configurations, the first one active; the bar on the second.
  void TwoEntriesOnSecond(const std::string& password = "") {
    AddEntry(1, "First", "FIRST");
    AddEntry(2, "Second", "SECOND", password, StoredDay(10));
    MakeActive(1);
    setup().SetEditorPath(kEditor);
    host().PushKey(kDownKey);
  }

  // The main screen as it stands before the edit command.
  TextGrid MainScreen() {
    TwoEntriesOnSecond();
    Run();
    EXPECT_EQ(end(), End::KeysRanOut);
    const TextGrid before = grid();
    Reset();
    return before;
  }

  // What the editor does to the file it is given, as a host path's lines.
  void EditorWrites(const Lines_& lines) {
    host().whileProgramRunning = [this, lines](const ProgramStartRecord& start) {
      WriteStored("C:\\TAV\\" + start.tail, lines, StampFromLocal(1994, 5, 6, 7, 8, 10));
    };
  }
};

// The editor is started with the stored file's bare name; each part on its key.
TEST_F(EditFilesTest, TheEditorGetsTheStoredFilesBareName) {
  struct Case {
    DosKey key;
    std::string tail;
  };
  for (const Case& c : {Case{kAltAKey, "SECOND.A02"}, Case{kAltCKey, "SECOND.C02"}}) {
    SCOPED_TRACE(c.tail);
    Reset();
    TwoEntriesOnSecond();
    host().PushKey(c.key);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    ASSERT_EQ(host().programStarts.size(), 1u);
    EXPECT_EQ(host().programStarts[0].dosPath, kEditor);
    EXPECT_EQ(host().programStarts[0].tail, c.tail);
    EXPECT_EQ(host().bells, 0);
  }
}

// A name beginning with "-" would reach the editor as an option: it is handed over as a name
// relative to the editor's working directory (the home directory), in the host's form.
TEST_F(EditFilesTest, ANameBeginningWithADashIsNotTakenForAnOption) {
  struct Case {
    std::string fileName, tail;
  };
  for (const Case& c : {Case{"-SX", "./-SX.A02"}, Case{"S-X", "S-X.A02"}}) {
    SCOPED_TRACE(c.fileName);
    Reset();
    AddEntry(1, "First", "FIRST");
    AddEntry(2, "Second", c.fileName);
    setup().SetEditorPath(kEditor);
    host().PushKey(kDownKey);
    EditorWrites({"REM Second / AUTOEXEC.BAT", "ECHO edited"});
    host().PushKey(kAltAKey);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    ASSERT_EQ(host().programStarts.size(), 1u);
    EXPECT_EQ(host().programStarts[0].tail, c.tail);
    EXPECT_EQ(Lines("C:\\TAV\\" + c.fileName + ".A02"),
              (Lines_{"REM Second / AUTOEXEC.BAT", "ECHO edited"}));
  }
}

// Two entries may share a file name (their extensions differ): the headers mended around the
// edit are those of the entry edited, whether or not the other one's files are in order.
TEST_F(EditFilesTest, TheEditedEntrysOwnFilesAreMended) {
  struct Case {
    std::string name;
    bool firstsFileMissing;
  };
  for (const Case& c : {Case{"both pairs there", false}, Case{"the first's file gone", true}}) {
    SCOPED_TRACE(c.name);
    Reset();
    AddEntry(1, "First", "SAME");
    AddEntry(2, "Second", "SAME", "", StoredDay(10));
    setup().SetEditorPath(kEditor);
    WriteStored("C:\\TAV\\SAME.C02", {"FILES=30"}, StoredDay());  // lost its header
    if (c.firstsFileMissing) {
      ASSERT_EQ(disk().Delete("C:\\TAV\\SAME.A01"), 0);
    }
    WriteStore();
    const std::vector<uint8_t> firstConfig = Bytes("C:\\TAV\\SAME.C01");
    Lines_ configSeen;
    host().whileProgramRunning = [&](const ProgramStartRecord& start) {
      configSeen = Lines("C:\\TAV\\SAME.C02");
      WriteStored("C:\\TAV\\" + start.tail, {"ECHO edited", "REM a note"}, StoredDay(20));
    };
    host().PushKey(kDownKey);
    host().PushKey(kAltAKey);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    ASSERT_EQ(host().programStarts.size(), 1u);
    EXPECT_EQ(host().programStarts[0].tail, "SAME.A02");
    EXPECT_EQ(configSeen, (Lines_{"REM Second / CONFIG.SYS", "FILES=30"}));
    EXPECT_EQ(Lines("C:\\TAV\\SAME.A02"), (Lines_{"REM Second / AUTOEXEC.BAT", "ECHO edited"}));
    EXPECT_EQ(Bytes("C:\\TAV\\SAME.C01"), firstConfig);
    EXPECT_EQ(disk().FileExists("C:\\TAV\\SAME.A01"), !c.firstsFileMissing);
  }
}

// While the editor runs the screen is cleared to light grey on black with the cursor shown;
// afterwards the main screen is back cell for cell and the cursor hidden again.
TEST_F(EditFilesTest, TheWholeScreenIsHandedOverAndPutBack) {
  const TextGrid before = MainScreen();
  TwoEntriesOnSecond();
  TextGrid during;
  host().whileProgramRunning = [this, &during](const ProgramStartRecord&) {
    during = *host().Grid();
  };
  host().PushKey(kAltAKey);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(during.At(row, column).ch, ' ') << row << "," << column;
      ASSERT_EQ(during.At(row, column).attr, 7) << row << "," << column;
    }
  }
  EXPECT_FALSE(during.cursor.Hidden());
  EXPECT_EQ(during.cursorRow, 1);
  EXPECT_EQ(during.cursorColumn, 1);
  ExpectScreenIs(before);
  EXPECT_TRUE(grid().cursor.Hidden());
}

TEST_F(EditFilesTest, AMissingHeaderIsRestoredBeforeTheEditorOpensTheFile) {
  TwoEntriesOnSecond();
  WriteStored(kAutoexec, {"@ECHO OFF", "REM load the mouse", "", "PATH C:\\DOS"}, StoredDay());
  WriteStored(kConfig, {"REM Old / CONFIG.SYS", "FILES=30"}, StoredDay());
  Lines_ autoexecSeen, configSeen;
  host().whileProgramRunning = [&](const ProgramStartRecord&) {
    autoexecSeen = Lines(kAutoexec);
    configSeen = Lines(kConfig);
  };
  host().PushKey(kAltAKey);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  // Both parts: the header in front, remark lines gone, blank lines kept.
  EXPECT_EQ(autoexecSeen, (Lines_{"REM Second / AUTOEXEC.BAT", "@ECHO OFF", "", "PATH C:\\DOS"}));
  EXPECT_EQ(configSeen, (Lines_{"REM Second / CONFIG.SYS", "FILES=30"}));
}

TEST_F(EditFilesTest, TheHeaderIsMendedAfterTheEditor) {
  struct Case {
    std::string name;
    Lines_ written, after;
  };
  const std::vector<Case> cases = {
      {"header removed",
       {"@ECHO OFF", "REM a note", "", "rem kept", "PATH C:\\DOS"},
       {"REM Second / AUTOEXEC.BAT", "@ECHO OFF", "", "rem kept", "PATH C:\\DOS"}},
      {"header changed",
       {"REM Second / autoexec.bat", "REM a note", "ECHO ON"},
       {"REM Second / AUTOEXEC.BAT", "ECHO ON"}},
      {"header kept, a line added",
       {"REM Second / AUTOEXEC.BAT", "PATH C:\\DOS", "REM test"},
       {"REM Second / AUTOEXEC.BAT", "PATH C:\\DOS", "REM test"}},
      {"emptied", {}, {"REM Second / AUTOEXEC.BAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    TwoEntriesOnSecond();
    EditorWrites(c.written);
    host().PushKey(kAltAKey);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(Lines(kAutoexec), c.after);
    EXPECT_EQ(Lines(kConfig), (Lines_{"REM Second / CONFIG.SYS", "FILES=22"}));
  }
}

// The command loop refreshes the entry's sizes and stamps from the edited file.
TEST_F(EditFilesTest, TheStampsFollowTheEdit) {
  TwoEntriesOnSecond();
  EditorWrites({"REM Second / CONFIG.SYS", "FILES=22", "BUFFERS=40"});
  host().PushKey(kAltCKey);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  const ConfigEntry e = SlotOnDisk(2);
  EXPECT_EQ(e.ConfigSize(), Bytes(kConfig).size());
  EXPECT_EQ(e.ConfigDate(), "05/06/94");
  EXPECT_EQ(e.ConfigTime(), "07:08:10");
}

// A program that cannot start: a beep, the message on the cleared screen until Enter or Esc,
// then the main screen as it was and the stored file untouched.
TEST_F(EditFilesTest, AnEditorThatCannotStartIsReported) {
  struct Case {
    int code;
    std::string line2;
  };
  const std::vector<Case> cases = {
      {2, "DOS Error = 2 - File Not Found."},
      {8, "DOS Error = 8 - Not Enough Memory."},
      {10, "DOS Error = 10 - Invalid Environment."},
      {11, "DOS Error = 11 - Invalid Format."},
      {3, ""},
      {5, ""},
  };
  const TextGrid before = MainScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Reset();
    TwoEntriesOnSecond();
    host().SetProgramResult(c.code);
    host().PushKey(kAltAKey);
    host().PushKey(Ordinary('x'));
    Run();  // the message waits
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(host().bells, 1);
    EXPECT_EQ(Row(1), "Not Able to Load Editor");
    EXPECT_EQ(Row(2), c.line2);
    EXPECT_EQ(Row(3), "");
    EXPECT_EQ(Row(4), "Press Enter to Continue...");
    for (int row = 5; row <= kScreenRows; ++row) EXPECT_EQ(Row(row), "") << row;
    EXPECT_EQ(AttrAt(1, 1), 7);

    for (const DosKey& close : {kEnterKey, kEscKey}) {
      Reset();
      TwoEntriesOnSecond();
      WriteStore();
      const std::vector<uint8_t> autoexec = Bytes(kAutoexec);
      host().SetProgramResult(c.code);
      host().PushKey(kAltAKey);
      host().PushKey(Ordinary('x'));
      host().PushKey(close);
      Run();
      ASSERT_EQ(end(), End::KeysRanOut);
      EXPECT_EQ(Bytes(kAutoexec), autoexec);
      ExpectScreenIs(before);
    }
  }
}

TEST_F(EditFilesTest, APasswordIsAskedFirst) {
  struct Case {
    std::string typed;
    size_t starts;
    int bells;
  };
  const std::vector<Case> cases = {
      {"Blue\r", 1, 0},
      {"blue\r", 0, 1},
      {"Blue\x1b", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Reset();
    TwoEntriesOnSecond("Blue");
    WriteStored(kAutoexec, {"no header"}, StoredDay());
    host().PushKey(kAltAKey);
    host().PushKeys(c.typed);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(host().programStarts.size(), c.starts);
    EXPECT_EQ(host().bells, c.bells);
    // Refused, nothing is repaired either.
    EXPECT_EQ(Lines(kAutoexec).front(), c.starts ? "REM Second / AUTOEXEC.BAT" : "no header");
  }
}

// A stored file deleted in the editor cannot be mended: the run-time error report.
TEST_F(EditFilesTest, AStoredFileDeletedInTheEditorEndsInTheRuntimeError) {
  TwoEntriesOnSecond();
  host().whileProgramRunning = [this](const ProgramStartRecord&) {
    ASSERT_EQ(disk().Delete(kAutoexec), 0);
  };
  host().PushKey(kAltAKey);
  Run();
  EXPECT_EQ(end(), End::RuntimeError);
  EXPECT_EQ(exitCode(), 2);
}

}  // namespace
}  // namespace bv
