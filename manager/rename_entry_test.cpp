#include "manager/rename_entry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

constexpr DosKey kEnterKey = Ordinary(13);
constexpr DosKey kEscKey = Ordinary(27);
constexpr DosKey kDownKey = Extended(scan::kDown);
constexpr DosKey kF2Key = Extended(scan::kF2);

class RenameEntryTest : public TavMachine {
 protected:
  // Two configurations, the first one active; the bar on the second, which F2 opens.
  void TwoEntriesOnSecond(const std::string& password = "") {
    AddEntry(1, "First", "FIRST");
    AddEntry(2, "Second", "CONFIG2", password, StoredDay(10));
    MakeActive(1);
    host().PushKey(kDownKey);
    host().PushKey(kF2Key);
  }

  void Key(DosKey key) { host().PushKey(key); }
  void Keys(const std::string& text) { host().PushKeys(text); }
  void Enter() { Key(kEnterKey); }
  // Appends to the field's text.
  void Append(const std::string& text) {
    Key(Extended(scan::kEnd));
    Keys(text);
  }
  // Replaces the field's text.
  void Replace(const std::string& text, int width) {
    for (int i = 0; i < width; ++i) Key(Extended(scan::kDel));
    Keys(text);
  }
  // The file name field: Enter leaves the description for it.
  void NewFileName(const std::string& name) {
    Enter();
    Replace(name, 8);
  }
  // From the file name field to the end of the form, and Y at the save question.
  void FinishAndSave() {
    Enter();
    Enter();
    Enter();
  }

  std::vector<uint8_t> ListFile() { return Bytes("C:\\TAV\\TAV.DAT"); }

  const TextGrid* PauseScreenShowing(int row, const std::string& text) {
    for (const TextGrid& g : host().pauseScreens) {
      if (GridText(g, row, 1, 80).find(text) != std::string::npos) return &g;
    }
    return nullptr;
  }

  // The refusal window on rows 11 to 15, columns 15 to 64 (its shadow beyond), cell for cell:
  // the title centred on row 11 in colour pair 9, the lines centred from row 13 on in the
  // body's colour pair 8, blanks elsewhere. Texts are centred between columns 15 and 65, the
  // shadow's column included.
  void ExpectRefusalWindow(const TextGrid& g, const std::string& title,
                           const std::vector<std::string>& lines) {
    const auto centred = [](const std::string& text) {
      const size_t left = (15 + 65 + 1 - text.size()) / 2 - 15;
      return std::string(left, ' ') + text + std::string(50 - left - text.size(), ' ');
    };
    std::vector<std::string> rows = {centred(title), std::string(50, ' ')};
    for (const std::string& line : lines) rows.push_back(centred(line));
    while (rows.size() < 5) rows.push_back(std::string(50, ' '));
    for (int i = 0; i < 5; ++i) {
      const int row = 11 + i;
      EXPECT_EQ(GridText(g, row, 15, 50), rows[i]) << "row " << row;
      for (int column = 15; column <= 64; ++column) {
        ASSERT_EQ(g.At(row, column).attr, PairAttr(row == 11 ? 9 : 8))
            << "row " << row << " column " << column;
      }
    }
  }
};

TEST_F(RenameEntryTest, WithoutAPasswordTheDialogOpensAtOnce) {
  TwoEntriesOnSecond();
  slot(2).SetAutoexecSize(37);
  slot(2).SetAutoexecDate("01/03/92");
  slot(2).SetAutoexecTime("09:10:04");
  slot(2).SetConfigSize(1234);
  slot(2).SetConfigDate("01/03/92");
  slot(2).SetConfigTime("09:10:06");
  Run();  // the description field waits
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(host().bells, 0);

  struct Place {
    int row, column;
    std::string text;
    int pair;  // -1: not looked at
  };
  const std::vector<Place> places = {
      {9, 24, "Rename Highlighted Configuration", 9},
      {11, 28, "Configuration Description", 8},
      {12, 18, "Second" + std::string(39, ' '), -1},  // in the editing colours
      {14, 14, "File Name:", 8},
      {14, 25, "CONFIG2 ", 7},
      {14, 36, "Password: ", 8},
      {14, 46, std::string(20, ' '), 7},
      {16, 15, "Autoexec Info:", 3},
      {17, 15, "  Config Info:", 3},
      {16, 30, "CONFIG2.A02  37  01/03/92  09:10:04", 8},
      {17, 30, "CONFIG2.C02  1234  01/03/92  09:10:06", 8},
      {19, 15, " ENTER,\x19 Field", -1},
      {19, 36, " \x18 Previous", -1},
      {19, 54, " ESC Exit", -1},
  };
  for (const Place& p : places) {
    EXPECT_EQ(Text(p.row, p.column, static_cast<int>(p.text.size())), p.text)
        << "row " << p.row << " column " << p.column;
    if (p.pair >= 0) {
      EXPECT_EQ(AttrAt(p.row, p.column), PairAttr(p.pair)) << p.text;
    }
  }
  EXPECT_FALSE(grid().cursor.Hidden());
  EXPECT_EQ(AttrAt(24, 4), PairColours(tav().screen, 17));  // the command bar dimmed
}

TEST_F(RenameEntryTest, APasswordIsAskedFirstAndComparedExactly) {
  struct Case {
    std::string typed;
    bool opens;
    int bells;
  };
  const std::vector<Case> cases = {
      {"Blue\r", true, 0},
      {"blue\r", false, 1},
      {"Blue\x1b", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Reset();
    TwoEntriesOnSecond("Blue");
    WriteStore();
    const std::vector<uint8_t> list = ListFile();
    const std::set<std::string> files = HomeFiles();
    Keys(c.typed);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(host().bells, c.bells);
    EXPECT_EQ(Text(9, 24, 32) == "Rename Highlighted Configuration", c.opens);
    EXPECT_EQ(ListFile(), list);
    EXPECT_EQ(HomeFiles(), files);
    if (c.opens) {
      EXPECT_EQ(Text(14, 46, 5), "**** ");  // the password shows as stars
    } else {
      EXPECT_EQ(Text(10, 8, 6), "Second");
      EXPECT_EQ(AttrAt(10, 8), PairAttr(14));
      EXPECT_EQ(AttrAt(24, 4), PairColours(tav().screen, 5));
    }
  }
}

// Without a change nothing is asked or written; a change left with Esc still goes to the save
// question.
TEST_F(RenameEntryTest, EscAfterAChangeStillAsksToSave) {
  TwoEntriesOnSecond();
  WriteStore();
  const std::vector<uint8_t> list = ListFile();
  Key(kEscKey);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(ListFile(), list);
  EXPECT_NE(Text(9, 24, 32), "Rename Highlighted Configuration");

  Reset();
  TwoEntriesOnSecond();
  Append(" Two");
  Key(kEscKey);
  Run();  // the save question waits
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Text(14, 22, 33), "Save Configuration Changes [Y/N]:");
  EXPECT_EQ(SlotOnDisk(2).Description(), "Second");

  Reset();
  TwoEntriesOnSecond();
  Append(" Two");
  Key(kEscKey);
  Enter();  // Y
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(SlotOnDisk(2).Description(), "Second Two");
}

TEST_F(RenameEntryTest, DecliningTheSaveChangesNothing) {
  for (const DosKey& answer : {Ordinary('n'), kEscKey}) {
    Reset();
    TwoEntriesOnSecond();
    WriteStore();
    const std::vector<uint8_t> list = ListFile();
    const std::vector<uint8_t> autoexec = Bytes("C:\\TAV\\CONFIG2.A02");
    Append(" Two");
    NewFileName("NET");
    Enter();
    Enter();
    if (answer.ch == 'n') Key(Extended(scan::kDel));
    Key(answer);
    if (answer.ch == 'n') Enter();
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(ListFile(), list);
    EXPECT_EQ(Bytes("C:\\TAV\\CONFIG2.A02"), autoexec);
    EXPECT_FALSE(HomeFiles().count("NET.A02"));
    EXPECT_EQ(Text(10, 8, 6), "Second");
  }
}

// Case counts in the change flag, and a change of the password alone still writes both files
// afresh under their header, without their blank and remark lines.
TEST_F(RenameEntryTest, APasswordChangeAloneReheadsBothFiles) {
  struct Case {
    std::string oldPassword, newPassword;
  };
  for (const Case& c : std::vector<Case>{{"", "Blue"}, {"blue", "Blue"}, {"Blue", ""}}) {
    SCOPED_TRACE(c.oldPassword + " -> " + c.newPassword);
    Reset();
    TwoEntriesOnSecond(c.oldPassword);
    if (!c.oldPassword.empty()) Keys(c.oldPassword + "\r");
    WriteStored("C:\\TAV\\CONFIG2.A02",
                {"REM Second / AUTOEXEC.BAT", "@ECHO OFF", "", "REM load the mouse",
                 "rem mouse driver", "REMOVE.EXE /Q", "PATH C:\\DOS"},
                StoredDay(10));
    WriteStored("C:\\TAV\\CONFIG2.C02", {"REM Second / CONFIG.SYS", "FILES=30", "", "REMARK x"},
                StoredDay(10));
    Enter();
    Enter();
    Replace(c.newPassword, 20);
    Enter();  // the last field
    Enter();  // Y
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(SlotOnDisk(2).Password(), c.newPassword);
    EXPECT_EQ(SlotOnDisk(2).Description(), "Second");
    EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.A02"),
              (std::vector<std::string>{"REM Second / AUTOEXEC.BAT", "@ECHO OFF",
                                        "rem mouse driver", "PATH C:\\DOS"}));
    EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.C02"),
              (std::vector<std::string>{"REM Second / CONFIG.SYS", "FILES=30"}));
  }
}

TEST_F(RenameEntryTest, ANewFileNameMovesTheStoredPair) {
  AddEntry(1, "First", "CONFIG1");
  AddEntry(2, "Second", "SECOND");
  host().PushKey(kF2Key);
  NewFileName("net");  // taken in capitals
  FinishAndSave();
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(SlotOnDisk(1).FileName(), "NET");
  EXPECT_EQ(HomeFiles(), (std::set<std::string>{"TAV.CFG", "TAV.DAT", "NET.A01", "NET.C01",
                                                "SECOND.A02", "SECOND.C02"}));
  EXPECT_EQ(Lines("C:\\TAV\\NET.A01"),
            (std::vector<std::string>{"REM First / AUTOEXEC.BAT", "PATH C:\\DOS;C:\\CONFIG1"}));
  EXPECT_EQ(Lines("C:\\TAV\\NET.C01"),
            (std::vector<std::string>{"REM First / CONFIG.SYS", "FILES=21"}));
  EXPECT_EQ(tav().list.HighlightedDescription, "First");
  EXPECT_EQ(host().bells, 0);
}

// A new file name is checked before anything is written: one that is no DOS base name, or
// under which a stored file of the slot stands already, is refused in a window and the fields
// run again with the values typed.
TEST_F(RenameEntryTest, ARefusedFileNameRunsTheFieldsAgain) {
  struct Case {
    std::string name;
    std::string title, line;
  };
  const std::vector<Case> cases = {
      {"NUL", "Invalid File Name", "Nor Is It A Device Such As NUL Or CON"},
      {"A B", "Invalid File Name", "A File Name Has 1 To 8 Characters, No Blanks"},
      {"..", "Invalid File Name", "And None Of"},
      {"", "Invalid File Name", "A File Name Has 1 To 8 Characters, No Blanks"},
      {"NET", "File Name Already In Use", "NET.C02 Already Exists"},
      {"OTHER", "File Name Already In Use", "OTHER.A02 Already Exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    TwoEntriesOnSecond();
    WriteStored("C:\\TAV\\NET.C02", {"kept from before"}, StoredDay(30));
    WriteStored("C:\\TAV\\OTHER.A02", {"kept from before"}, StoredDay(30));
    WriteStore();
    const std::vector<uint8_t> list = ListFile();
    host().recordPauseScreens = true;
    Append(" Two");
    NewFileName(c.name);
    FinishAndSave();  // ends the form: refused, the fields run again
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(host().bells, 1);
    EXPECT_EQ(host().pauses, std::vector<int>{2000});
    const TextGrid* shown = PauseScreenShowing(11, c.title);
    ASSERT_NE(shown, nullptr);
    bool lineShown = false;
    for (int row = 13; row <= 15; ++row) {
      lineShown = lineShown || GridText(*shown, row, 15, 50).find(c.line) != std::string::npos;
    }
    EXPECT_TRUE(lineShown) << c.line;
    // Nothing was written; the dialog is back with the values typed.
    EXPECT_EQ(ListFile(), list);
    EXPECT_EQ(Lines("C:\\TAV\\NET.C02"), std::vector<std::string>{"kept from before"});
    EXPECT_TRUE(HomeFiles().count("CONFIG2.A02"));
    EXPECT_EQ(Text(12, 18, 10), "Second Two");
    EXPECT_EQ(Text(9, 24, 32), "Rename Highlighted Configuration");
    EXPECT_FALSE(grid().cursor.Hidden());
  }

  // A free name then saves.
  Reset();
  TwoEntriesOnSecond();
  WriteStored("C:\\TAV\\NET.C02", {"kept from before"}, StoredDay(30));
  NewFileName("NET");
  FinishAndSave();  // refused; its last Enter leads to the file name field again
  Replace("FREE", 8);
  FinishAndSave();
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(SlotOnDisk(2).FileName(), "FREE");
  EXPECT_TRUE(HomeFiles().count("FREE.A02"));
  EXPECT_TRUE(HomeFiles().count("FREE.C02"));
  EXPECT_EQ(Lines("C:\\TAV\\NET.C02"), std::vector<std::string>{"kept from before"});
}

// Esc while a change is still refused leaves the dialog with nothing written, as N at the save
// question would: after the window, whether the refused form was ended with Esc at once or
// ended with Enter and then with Esc.
TEST_F(RenameEntryTest, EscOnARefusedChangeLeavesWithNothingWritten) {
  struct Case {
    std::string name;
    std::string fileName;  // "" keeps the entry's own
    bool enterFirst;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"invalid name, Esc", "NUL", false, "Invalid File Name"},
      {"invalid name, Enter then Esc", "A*B", true, "Invalid File Name"},
      {"name in use, Esc", "NET", false, "File Name Already In Use"},
      {"name in use, Enter then Esc", "NET", true, "File Name Already In Use"},
      {"active entry's file missing, Esc", "", false, "Stored CONFIG.SYS Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddEntry(1, "First", "FIRST");
    AddEntry(2, "Second", "CONFIG2", "", StoredDay(10));
    MakeActive(c.fileName.empty() ? 2 : 1);
    if (c.fileName.empty()) {
      ASSERT_EQ(disk().Delete("C:\\TAV\\CONFIG2.C02"), 0);
    }
    WriteStored("C:\\TAV\\NET.C02", {"kept from before"}, StoredDay(30));
    WriteStore();
    const std::map<std::string, std::string> before = MachineFiles({"TAV.CFG"});
    host().recordPauseScreens = true;
    Key(kDownKey);
    Key(kF2Key);
    Append(" Two");
    if (!c.fileName.empty()) NewFileName(c.fileName);
    if (c.enterFirst) FinishAndSave();  // refused; the fields run again from the description
    Key(kEscKey);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);  // back in the command loop
    EXPECT_EQ(host().bells, c.enterFirst ? 2 : 1);
    EXPECT_EQ(host().pauses, std::vector<int>(c.enterFirst ? 2 : 1, 2000));
    EXPECT_NE(PauseScreenShowing(11, c.title), nullptr);
    EXPECT_EQ(MachineFiles({"TAV.CFG"}), before);
    EXPECT_EQ(SetupOnDisk().ActiveDescription(), c.fileName.empty() ? "Second" : "First");
    EXPECT_NE(Text(9, 24, 32), "Rename Highlighted Configuration");
    EXPECT_EQ(Text(10, 8, 7), "Second ");
    EXPECT_TRUE(grid().cursor.Hidden());
    EXPECT_EQ(AttrAt(24, 4), PairColours(tav().screen, 5));  // the command bar back
  }
}

// Saving the active entry copies its stored files over the root files: with one of them
// missing the save would leave the root file holding a header alone. It is refused before
// anything is written, the window names the missing file, and the fields run again.
TEST_F(RenameEntryTest, TheActiveEntryWithAStoredFileMissingIsNotSaved) {
  struct Case {
    std::string missing, title, line1, line2;
  };
  const std::vector<Case> cases = {
      {"FIRST.A01", "Stored AUTOEXEC.BAT Not Found", "FIRST.A01 Not Found.",
       "Saving Would Leave The Root AUTOEXEC.BAT Empty"},
      {"FIRST.C01", "Stored CONFIG.SYS Not Found", "FIRST.C01 Not Found.",
       "Saving Would Leave The Root CONFIG.SYS Empty"},
  };
  for (const Case& c : cases) {
    for (const bool rename : {false, true}) {
      SCOPED_TRACE(c.missing + (rename ? ", renamed" : ", described anew"));
      Reset();
      AddEntry(1, "First", "FIRST");
      AddEntry(2, "Second", "SECOND");
      MakeActive(1);
      ASSERT_EQ(disk().Delete("C:\\TAV\\" + c.missing), 0);
      WriteStore();
      const std::map<std::string, std::string> before = MachineFiles({"TAV.CFG"});
      host().recordPauseScreens = true;
      Key(kF2Key);
      Append(" Choice");
      if (rename) {
        NewFileName("NET");
        FinishAndSave();
      } else {
        Enter();
        FinishAndSave();
      }
      Run();  // the fields wait again
      ASSERT_EQ(end(), End::KeysRanOut);
      EXPECT_EQ(host().bells, 1);
      EXPECT_EQ(host().pauses, std::vector<int>{2000});
      ASSERT_EQ(host().pauseScreens.size(), 1u);
      ExpectRefusalWindow(host().pauseScreens[0], c.title, {c.line1, c.line2});
      EXPECT_EQ(MachineFiles({"TAV.CFG"}), before);
      EXPECT_EQ(SetupOnDisk().ActiveDescription(), "First");
      EXPECT_EQ(Text(9, 24, 32), "Rename Highlighted Configuration");
      EXPECT_EQ(Text(12, 18, 12), "First Choice");
      EXPECT_FALSE(grid().cursor.Hidden());
    }
  }
}

// A stored file that is missing has nothing to move: the save makes it afresh under the new
// name with its header, so the entry never names files that are not there.
TEST_F(RenameEntryTest, AMissingStoredFileIsMadeUnderTheNewName) {
  TwoEntriesOnSecond();
  ASSERT_EQ(disk().Delete("C:\\TAV\\CONFIG2.C02"), 0);
  NewFileName("NET");
  FinishAndSave();
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(SlotOnDisk(2).FileName(), "NET");
  EXPECT_EQ(Lines("C:\\TAV\\NET.A02"),
            (std::vector<std::string>{"REM Second / AUTOEXEC.BAT", "PATH C:\\DOS;C:\\CONFIG2"}));
  EXPECT_EQ(Lines("C:\\TAV\\NET.C02"), std::vector<std::string>{"REM Second / CONFIG.SYS"});
  EXPECT_FALSE(HomeFiles().count("CONFIG2.A02"));
}

// An emptied description would free the slot; it counts as no change.
TEST_F(RenameEntryTest, AnEmptiedDescriptionChangesNothing) {
  TwoEntriesOnSecond();
  WriteStore();
  const std::vector<uint8_t> list = ListFile();
  Replace("", 45);
  NewFileName("NET");
  Enter();
  Enter();  // the end of the form: no save question follows
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(ListFile(), list);
  EXPECT_FALSE(HomeFiles().count("NET.A02"));
  EXPECT_EQ(tav().list.ListCount, 2);
  EXPECT_EQ(Text(10, 8, 6), "Second");
}

// The bar stays on its row and shows the new description.
TEST_F(RenameEntryTest, TheBarStaysOnItsRowWithTheNewText) {
  TwoEntriesOnSecond();
  AddEntry(3, "Third", "THIRD");
  Replace("Changed", 45);
  Enter();
  FinishAndSave();
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(SlotOnDisk(2).Description(), "Changed");
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.A02").front(), "REM Changed / AUTOEXEC.BAT");
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.C02").front(), "REM Changed / CONFIG.SYS");
  EXPECT_EQ(tav().list.SelectedIndex, 2);
  EXPECT_EQ(tav().list.BarRow, 10);
  EXPECT_EQ(tav().list.HighlightedDescription, "Changed");
  EXPECT_EQ(Text(10, 8, 8), "Changed ");
  EXPECT_EQ(AttrAt(10, 8), PairAttr(14));
  EXPECT_EQ(Text(9, 8, 6), "First ");
  EXPECT_EQ(AttrAt(9, 8), PairAttr(13));
  EXPECT_EQ(Text(11, 8, 6), "Third ");
  EXPECT_TRUE(grid().cursor.Hidden());
  EXPECT_EQ(AttrAt(24, 4), PairColours(tav().screen, 5));
  // The setup record keeps naming the active entry, which was not this one.
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "First");
  EXPECT_EQ(Text(3, 31, 15), "Active:  First ");
}

// The active entry's new description goes over the root files at once and onto both lines;
// with a disk cache each of the two root refreshes is followed by 1500 ms.
TEST_F(RenameEntryTest, ChangingTheActiveEntryRefreshesTheRootAndBothLines) {
  for (const std::string usingCache : {"N", "Y"}) {
    SCOPED_TRACE(usingCache);
    Reset();
    AddEntry(1, "First", "FIRST");
    AddEntry(2, "Second", "SECOND");
    MakeActive(1);
    setup().SetUsingCache(usingCache);
    host().PushKey(kF2Key);
    Append(" Choice");
    Enter();
    FinishAndSave();
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), Bytes("C:\\TAV\\FIRST.A01"));
    EXPECT_EQ(Bytes("C:\\CONFIG.SYS"), Bytes("C:\\TAV\\FIRST.C01"));
    EXPECT_EQ(Lines("C:\\AUTOEXEC.BAT").front(), "REM First Choice / AUTOEXEC.BAT");
    EXPECT_TRUE(Stamp("C:\\CONFIG.SYS").SameDosStamp(Stamp("C:\\TAV\\FIRST.C01")));
    EXPECT_EQ(SetupOnDisk().ActiveDescription(), "First Choice");
    EXPECT_EQ(Text(3, 28, 22), "Active:  First Choice ");
    EXPECT_EQ(Text(4, 28, 22), "Copied:  First Choice ");
    const std::vector<int> pauses =
        usingCache == "Y" ? std::vector<int>{1500, 1500} : std::vector<int>{};
    EXPECT_EQ(host().pauses, pauses);
  }
}

// Two entries with the same description: F2 on the second opens the first.
TEST_F(RenameEntryTest, TwoEqualDescriptionsOpenTheFirst) {
  AddEntry(1, "Same", "ONE");
  AddEntry(2, "Same", "TWO");
  host().PushKey(kDownKey);
  host().PushKey(kF2Key);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Text(14, 25, 8), "ONE     ");

  Reset();
  AddEntry(1, "Same", "ONE");
  AddEntry(2, "Same", "TWO");
  host().PushKey(kDownKey);
  host().PushKey(kF2Key);
  Replace("Other", 45);
  Enter();
  FinishAndSave();
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(SlotOnDisk(1).Description(), "Other");
  EXPECT_EQ(SlotOnDisk(2).Description(), "Same");
}

// A host that arms the disk's fault seam as the last scripted key is read: the nth file
// operation after it fails.
class FaultAfterLastKeyHost : public VirtualHost {
 public:
  using VirtualHost::VirtualHost;
  int failAfterLastKey = 0;
  DosKey ReadKey() override {
    const DosKey key = VirtualHost::ReadKey();
    if (KeysLeft() == 0) FailNthFileOperation(Disk(), failAfterLastKey);
    return key;
  }
};

class RenameFaultTest : public RenameEntryTest {
 protected:
  std::unique_ptr<VirtualHost> MakeHost(const std::string& drives,
                                        const std::string& workingDirectory) override {
    return std::make_unique<FaultAfterLastKeyHost>(drives, workingDirectory);
  }
  void FailAfterLastKey(int n) { static_cast<FaultAfterLastKeyHost&>(host()).failAfterLastKey = n; }
};

// The pair moves before the entry is written under its new name, and a failure of either
// puts the files back: whichever file operation of the save fails, the entry names two
// stored files that are there (under the old name or the new, never one of each), and the
// report names the operation that failed, never the move back after it.
TEST_F(RenameFaultTest, AFailedSaveNeverPartsTheEntryFromItsFiles) {
  bool secondMoveFailed = false, recordFailed = false;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("file operation " + std::to_string(n));
    ASSERT_LT(n, 100);
    Restart();
    TwoEntriesOnSecond();
    NewFileName("NET");
    FinishAndSave();
    FailAfterLastKey(n);
    Run();
    // A directory's sync that fails once its renames are made is no failure of the save (the
    // disk answers it as done): the sweep goes on past it.
    if (end() != End::RuntimeError && FailedStep(disk()) != FileStep::kDirectorySync) break;
    if (end() != End::RuntimeError) continue;
    const std::string& detail = failureDetail();
    SCOPED_TRACE(detail);
    const std::string name = SlotOnDisk(2).FileName();
    const std::string other = name == "NET" ? "CONFIG2" : "NET";
    EXPECT_TRUE(disk().FileExists("C:\\TAV\\" + name + ".A02"));
    EXPECT_TRUE(disk().FileExists("C:\\TAV\\" + name + ".C02"));
    EXPECT_FALSE(disk().FileExists("C:\\TAV\\" + other + ".A02"));
    EXPECT_FALSE(disk().FileExists("C:\\TAV\\" + other + ".C02"));
    EXPECT_EQ(detail.find("renaming C:\\TAV\\NET."), std::string::npos);
    if (detail.rfind("renaming C:\\TAV\\CONFIG2.C02 to C:\\TAV\\NET.C02: ", 0) == 0) {
      secondMoveFailed = true;
    }
    if (detail.rfind("writing C:\\TAV\\TAV.DAT: ", 0) == 0 && name == "CONFIG2") {
      recordFailed = true;
    }
  }
  EXPECT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(SlotOnDisk(2).FileName(), "NET");
  EXPECT_TRUE(secondMoveFailed);
  EXPECT_TRUE(recordFailed);
}

// A new description re-heads both stored files as one change: whichever file operation of the
// save fails, both header lines are the old one or both the new, and the entry's description
// goes with them once the save is done.
TEST_F(RenameFaultTest, AFailedDescriptionChangeLeavesBothHeaderLinesOldOrBothNew) {
  bool sawOld = false;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("file operation " + std::to_string(n));
    ASSERT_LT(n, 100);
    Restart();
    TwoEntriesOnSecond();
    Replace("Renamed", 45);
    Enter();
    FinishAndSave();
    FailAfterLastKey(n);
    Run();
    const std::string autoexec = Lines("C:\\TAV\\CONFIG2.A02").at(0);
    const std::string config = Lines("C:\\TAV\\CONFIG2.C02").at(0);
    const bool old = autoexec == "REM Second / AUTOEXEC.BAT" && config == "REM Second / CONFIG.SYS";
    const bool renamed =
        autoexec == "REM Renamed / AUTOEXEC.BAT" && config == "REM Renamed / CONFIG.SYS";
    EXPECT_TRUE(old || renamed) << autoexec << " / " << config;
    sawOld |= old;
    if (end() != End::RuntimeError) {
      // A failure the save is not undone by (the sync of a directory after its renames), or
      // none: the save is done.
      EXPECT_EQ(end(), End::KeysRanOut);
      EXPECT_TRUE(renamed);
      EXPECT_EQ(SlotOnDisk(2).Description(), "Renamed");
      if (DosDiskAccess::Faults(disk()).countdown > 0) break;  // the save has no nth operation
    }
  }
  EXPECT_TRUE(sawOld) << "no failure came before the files were re-headed";
}

}  // namespace
}  // namespace bv
