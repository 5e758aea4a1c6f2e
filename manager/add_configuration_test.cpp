/*
 * Plays scripted keys into the add dialog and the save behind it, then compares files, screen
 * cells, bells and pauses with the expected ones. A test lays out entries and root files, calls
 * Open, pushes its keys and then calls Add, which runs until the dialog ends or the script is
 * empty. An empty script raises KeyScriptExhausted, and Add turns that into false, so a test can
 * look at a window that still waits. Other tests fill tav().edit themselves and call SaveEntry
 * without the dialog. Tables that save or add once per case call Reset first, so that files, keys
 * and counts start afresh.
 */
#include "manager/add_configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "manager/file_exists.h"
#include "manager/list_view.h"
#include "manager/save_entry.h"
#include "screen/key_buttons.h"
#include "tests/fixtures/scratch_directory_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

// The lower-case "rem keep me" is also in the kept list below: a line goes for REM in capitals,
// not for any spelling of it.
const std::vector<std::string> kRootAutoexec = {"REM Root header", "@ECHO OFF", "", "rem keep me",
                                                "PATH C:\\DOS"};
// "REMARK off" is expected to go although REM is no separate word in it, so the first three
// letters decide.
const std::vector<std::string> kRootConfig = {"FILES=30", "REMARK off", "BUFFERS=20"};
// The root files' lines as a stored file holds them after its header: remark lines go, blank
// lines stay.
const std::vector<std::string> kRootAutoexecKept = {"@ECHO OFF", "", "rem keep me", "PATH C:\\DOS"};
const std::vector<std::string> kRootConfigKept = {"FILES=30", "BUFFERS=20"};

// Puts a header before a body: the CONFIG.SYS header with kRootConfigKept gives three lines.
std::vector<std::string> With(std::string first, const std::vector<std::string>& rest) {
  std::vector<std::string> lines{std::move(first)};
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

// Adds whole key sequences, a run that may stop at a waiting window, and searches over names and
// recorded screens to the machine fixture.
class AddConfigurationTest : public TavMachine {
 protected:
  // A fresh machine for the next case of a table.
  void Reset() {
    // The test body starts with the machine set up and Reset leaves it set up, so the framework's
    // own closing TearDown still has its match.
    TearDown();
    SetUp();
  }

  void WriteRootFiles(const std::string& root = "C:\\") {
    // The two stamps lie 2 seconds apart, the smallest step of a DOS file time, so the files
    // differ in stamp as well as in text.
    WriteStored(root + "AUTOEXEC.BAT", kRootAutoexec, StampFromLocal(1993, 2, 1, 8, 0, 0));
    WriteStored(root + "CONFIG.SYS", kRootConfig, StampFromLocal(1993, 2, 1, 8, 0, 2));
  }

  void Enter() { host().PushKey(Ordinary(13)); }
  void Esc() { host().PushKey(Ordinary(27)); }
  void Keys(const std::string& text) { host().PushKeys(text); }
  // Deletes a field's text from its first cell on.
  void ClearField(int width = 30) {
    // Needs the cursor on the field's first cell. The default of 30 is more than the longest path
    // the tests clear, the 15 characters of C:\AUTOEXEC.BAT; calls for the file name pass 8 and
    // for the description 45.
    for (int i = 0; i < width; ++i) host().PushKey(Extended(scan::kDel));
  }
  // The keys of an add that takes the description and the offered file name, confirms the
  // save and fills the pair from the root files.
  void AddFromRootKeys(const std::string& description) {
    // The first three Enters leave description, file name and password, and the final n turns down
    // the import. Answers to overwrite questions come later in the run, so a test pushes them
    // after this call.
    Keys(description);
    Enter();
    Enter();
    Enter();
    Enter();  // "Save Configuration Changes [Y/N]:" with its Y
    Keys("n");
  }

  // Runs the add; false when it waited for a key the script did not hold, which leaves the
  // screen as it was at that moment.
  bool Add() {
    // Catches the empty script alone. A RuntimeFailure or another exception passes through and
    // fails the test instead of looking like a waiting dialog.
    try {
      AddConfiguration(tav());
      return true;
    } catch (const KeyScriptExhausted&) {
      return false;
    }
  }

  // A failed size read is reported with the path as a test failure, and the answer is then 0.
  uint32_t Size(const std::string& path) {
    uint32_t size = 0;
    EXPECT_EQ(disk().FileSize(path, &size), 0) << path;
    return size;
  }
  // Every file and directory name on drive C:.
  std::set<std::string> AllNames() {
    std::set<std::string> names;
    // Compares names, not contents: a file rewritten in place goes unnoticed here, so tests that
    // care about the list also compare the bytes of TAV.DAT.
    for (const auto& e : std::filesystem::recursive_directory_iterator(hostDir())) {
      names.insert(e.path().lexically_relative(hostDir()).string());
    }
    return names;
  }
  // Answers the first recorded screen with the text anywhere in the row, or nullptr. The pointer
  // leads into the vector passed in, so it holds only as long as that vector is unchanged.
  static const TextGrid* ScreenShowing(const std::vector<TextGrid>& screens, int row,
                                       const std::string& text) {
    for (const TextGrid& g : screens) {
      if (GridText(g, row, 1, 80).find(text) != std::string::npos) return &g;
    }
    return nullptr;
  }
};

TEST_F(AddConfigurationTest, OffersTheFirstFreeSlotAndListsTheNewEntryInSlotOrder) {
  struct Case {
    std::vector<int> used;
    int slot;
    std::string fileName;
    int listPosition;
  };
  // With 1, 3 and 4 used, the gap at 2 is taken before slot 5, and the new entry becomes the
  // second line of the list. With 1 and 2 used it goes to the end.
  const std::vector<Case> cases = {
      {{1, 2}, 3, "CONFIG3", 3},
      {{1, 3, 4}, 2, "CONFIG2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    Reset();
    for (int n : c.used) AddEntry(n, "Entry " + std::to_string(n), "CONFIG" + std::to_string(n));
    WriteRootFiles();
    Open();
    // The add takes the highlight off the current list before it loads the new one, so a list must
    // be there as it is on the main screen.
    LoadList(tav());
    AddFromRootKeys("Work");
    ASSERT_TRUE(Add());

    const ConfigEntry e = SlotOnDisk(c.slot);
    EXPECT_EQ(e.Description(), "Work");
    EXPECT_EQ(e.FileName(), c.fileName);
    EXPECT_EQ(e.Password(), "");
    // The base name comes from the dialog and the extension from the saved record, so this also
    // checks that the record leads to the files that were written.
    const std::string a = "C:\\TAV\\" + c.fileName + "." + e.AutoexecExt();
    const std::string k = "C:\\TAV\\" + c.fileName + "." + e.ConfigExt();
    EXPECT_EQ(Lines(a), With("REM Work / AUTOEXEC.BAT", kRootAutoexecKept));
    EXPECT_EQ(Lines(k), With("REM Work / CONFIG.SYS", kRootConfigKept));
    // The stamps of the new pair were refreshed after the add.
    EXPECT_EQ(e.AutoexecSize(), Size(a));
    EXPECT_EQ(e.ConfigSize(), Size(k));
    EXPECT_EQ(e.AutoexecDate(), StampDateText(Stamp(a)));

    // The list was reloaded with the bar back on the first entry.
    EXPECT_EQ(tav().list.ListCount, static_cast<int>(c.used.size()) + 1);
    EXPECT_EQ(tav().list.ListTexts[c.listPosition], "Work");
    // The first entry stands in row 9, so position 2 is row 10 and position 3 is row 11.
    EXPECT_EQ(Text(8 + c.listPosition, 8, 4), "Work");
    EXPECT_EQ(tav().list.BarRow, 9);
    EXPECT_EQ(tav().list.SelectedIndex, 1);
    EXPECT_EQ(tav().list.HighlightedDescription, "Entry 1");
    EXPECT_EQ(AttrAt(9, 8), PairAttr(14));
    EXPECT_FALSE(tav().loop.AddingNew);
    EXPECT_EQ(tav().loop.LastSavedSlot, c.slot);
    // A key left over would mean that a question this script answers was not asked.
    EXPECT_EQ(host().KeysLeft(), 0u);
  }
}

TEST_F(AddConfigurationTest, AFullListShowsItsMessageAndChangesNothing) {
  for (int n = 1; n <= kSlotCount; ++n)
    AddEntry(n, "Entry " + std::to_string(n), "E" + std::to_string(n));
  Open();
  // The add dims the command bar and ends by showing it again. The bar must be there beforehand
  // for the two grids to match cell by cell.
  ShowCommandBar(tav().screen);
  const TextGrid before = grid();
  const std::vector<uint8_t> list = Bytes("C:\\TAV\\TAV.DAT");
  const std::set<std::string> files = HomeFiles();
  // The message window is closed again before Add returns, so its cells can be checked only in the
  // screen recorded during the pause.
  host().recordPauseScreens = true;

  ASSERT_TRUE(Add());

  EXPECT_TRUE(tav().loop.ListWasFull);
  EXPECT_FALSE(tav().loop.AddingNew);
  EXPECT_EQ(host().bells, 1);
  EXPECT_EQ(host().pauses, std::vector<int>{2000});
  ASSERT_EQ(host().pauseScreens.size(), 1u);
  const TextGrid& shown = host().pauseScreens[0];
  // The window is 41 wide from column 20, so the 21 characters of the title start at 20 + (41 -
  // 21) / 2 = 30, and the 27 of the message at 27.
  EXPECT_EQ(GridText(shown, 11, 30, 21), "Add New Configuration");
  EXPECT_EQ(shown.At(11, 30).attr, PairAttr(9));
  EXPECT_EQ(shown.At(11, 21).ch, ' ');  // no window mark
  EXPECT_EQ(GridText(shown, 13, 27, 27), "Configuration List Is Full.");
  EXPECT_EQ(shown.At(13, 27).attr, PairAttr(8));
  EXPECT_TRUE(grid().cells == before.cells);
  EXPECT_EQ(Bytes("C:\\TAV\\TAV.DAT"), list);
  EXPECT_EQ(HomeFiles(), files);
}

// Each case ends the form with an empty description. That is tested before the file name, so
// neither the invalid-name window nor the save question may appear.
TEST_F(AddConfigurationTest, AnEmptyDescriptionAddsNothingAndAsksNothing) {
  struct Case {
    const char* name;
    std::vector<DosKey> keys;
  };
  // The last case relies on the field dropping outer blanks: two blanks count as nothing typed.
  const std::vector<Case> cases = {
      {"Enter through the fields", {Ordinary(13), Ordinary(13), Ordinary(13)}},
      {"Esc", {Ordinary(27)}},
      {"PgDn", {Extended(scan::kPgDn)}},
      {"blanks only", {Ordinary(' '), Ordinary(' '), Ordinary(13), Ordinary(13), Ordinary(13)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddEntry(1, "Office", "CONFIG1");
    WriteRootFiles();
    Open();
    ShowCommandBar(tav().screen);
    const TextGrid before = grid();
    const std::vector<uint8_t> list = Bytes("C:\\TAV\\TAV.DAT");
    const std::set<std::string> files = HomeFiles();
    for (DosKey k : c.keys) host().PushKey(k);

    // A save question would wait for a key the script does not hold.
    ASSERT_TRUE(Add());
    EXPECT_FALSE(tav().loop.AddingNew);
    EXPECT_FALSE(tav().loop.ListWasFull);
    EXPECT_EQ(host().bells, 0);
    EXPECT_TRUE(host().pauses.empty());
    EXPECT_EQ(Bytes("C:\\TAV\\TAV.DAT"), list);
    EXPECT_EQ(HomeFiles(), files);
    EXPECT_TRUE(grid().cells == before.cells);
    // The dialog shows the cursor when it opens, so each way out has to hide it again.
    EXPECT_TRUE(grid().cursor.Hidden());
  }
}

TEST_F(AddConfigurationTest, TheDialogShowsItsFieldsWithTheOfferedName) {
  AddEntry(1, "Office", "CONFIG1");
  Open();
  // No key has been pushed, so the run stops at its first read, with the dialog complete and
  // nothing typed.
  ASSERT_FALSE(Add());  // stops in the description field
  EXPECT_EQ(Text(10, 30, 21), "Add New Configuration");
  EXPECT_EQ(grid().At(10, 11).ch, 240);  // the window mark
  EXPECT_EQ(Text(12, 28, 25), "Configuration Description");
  EXPECT_EQ(Text(15, 14, 10), "File Name:");
  EXPECT_EQ(Text(15, 36, 9), "Password:");
  // Slot 1 is used, so the offer is CONFIG plus 2. Its 7 characters leave the last of the field's
  // 8 cells blank.
  EXPECT_EQ(Text(15, 25, 8), "CONFIG2 ");
  EXPECT_EQ(AttrAt(15, 25), PairAttr(7));
  // The last cell of the password field, 46 + 20 - 1 = 65, must have the field colour although it
  // is empty.
  EXPECT_EQ(AttrAt(15, 65), PairAttr(7));
  EXPECT_EQ(Text(17, 13, 15), " ENTER Continue");
  EXPECT_EQ(Text(17, 57, 9), " ESC Exit");
  EXPECT_EQ(grid().cursorRow, 13);
  EXPECT_EQ(grid().cursorColumn, 17);
  EXPECT_FALSE(grid().cursor.Hidden());
}

// Two runs are needed: one stops inside the password field to see the screen, the other goes on to
// the end to see the stored record.
TEST_F(AddConfigurationTest, ThePasswordShowsAsStarsAndIsStoredAsTyped) {
  AddEntry(1, "Office", "CONFIG1");
  WriteRootFiles();
  Open();
  Keys("Games");
  Enter();
  Enter();
  Keys("Se cret");
  ASSERT_FALSE(Add());  // waits in the password field
  // The inner blank gets a star too: 7 characters give 7 stars and 13 blanks, and the cursor
  // stands at 46 + 7 = 53.
  EXPECT_EQ(Text(15, 46, 20), "*******             ");
  EXPECT_EQ(grid().cursorColumn, 53);
  // Searches all 25 rows, so the typed text would be found outside its field as well.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row).find("cret"), std::string::npos) << row;

  Reset();
  AddEntry(1, "Office", "CONFIG1");
  WriteRootFiles();
  Open();
  Keys("Games");
  Enter();
  Enter();
  Keys(" Se cret");  // the field keeps inner blanks and drops the outer ones
  Enter();
  Enter();
  Keys("n");
  ASSERT_TRUE(Add());
  EXPECT_EQ(SlotOnDisk(2).Password(), "Se cret");
}

// With a description and a valid name the form's end key makes no difference: Esc goes on to the
// save question just as Enter does. The first run stops at that question, the second answers it.
TEST_F(AddConfigurationTest, EscInTheDialogStillLeadsToTheSaveQuestion) {
  AddEntry(1, "Office", "CONFIG1");
  WriteRootFiles();
  Open();
  const std::vector<uint8_t> list = Bytes("C:\\TAV\\TAV.DAT");
  Keys("Games");
  Esc();
  ASSERT_FALSE(Add());  // waits at the save question
  EXPECT_EQ(Text(12, 27, 26), "Save Configuration Changes");
  EXPECT_EQ(grid().At(12, 16).ch, 240);
  EXPECT_EQ(Text(14, 22, 33), "Save Configuration Changes [Y/N]:");
  // Y is already in the answer field, which is why a bare Enter confirms the save in the second
  // run.
  EXPECT_EQ(Text(14, 56, 2), "Y ");
  EXPECT_EQ(Bytes("C:\\TAV\\TAV.DAT"), list);  // nothing written before the answer

  Reset();
  AddEntry(1, "Office", "CONFIG1");
  WriteRootFiles();
  Open();
  Keys("Games");
  Esc();
  Enter();
  Keys("n");
  ASSERT_TRUE(Add());
  EXPECT_EQ(SlotOnDisk(2).Description(), "Games");
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.A02"), With("REM Games / AUTOEXEC.BAT", kRootAutoexecKept));
}

// Covers what a declined save leaves behind, on disk and in memory. If AddingNew stayed set, a
// later save of an existing entry could be taken for an add.
TEST_F(AddConfigurationTest, ADeclinedSaveWritesNothingAndALaterSaveAsksNoImport) {
  struct Case {
    const char* name;
    std::vector<DosKey> answer;
  };
  // The third case leaves the offered Y in place but ends the field with PgDn. That counts as a
  // refusal: the Y alone does not confirm.
  const std::vector<Case> cases = {
      {"N and Enter", {Ordinary('n'), Ordinary(13)}},
      {"Esc", {Ordinary(27)}},
      {"Y left with PgDn", {Extended(scan::kPgDn)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddEntry(1, "Office", "CONFIG1");
    WriteRootFiles();
    Open();
    RefreshStamps(tav().store);  // as a running TAV has them
    const std::vector<uint8_t> list = Bytes("C:\\TAV\\TAV.DAT");
    const std::vector<uint8_t> setupFile = Bytes("C:\\TAV\\TAV.CFG");
    const std::set<std::string> files = HomeFiles();
    Keys("Games");
    Enter();
    Enter();
    Keys("secret");
    Enter();
    for (DosKey k : c.answer) host().PushKey(k);
    ASSERT_TRUE(Add());
    EXPECT_FALSE(tav().loop.AddingNew);
    // LastSavedSlot still has 0 here, the value by which these tests recognise that nothing was
    // saved.
    EXPECT_EQ(tav().loop.LastSavedSlot, 0);
    EXPECT_EQ(Bytes("C:\\TAV\\TAV.DAT"), list);
    EXPECT_EQ(Bytes("C:\\TAV\\TAV.CFG"), setupFile);
    EXPECT_EQ(HomeFiles(), files);

    // A later save of another entry (the rename's) fills no pair: one answer and it is done.
    EditState& e = tav().edit;
    // Old and new file name are equal, so only the description changes and the pair stays where it
    // is.
    e.workingSlot = 1;
    e.EditDescription = "Office 2";
    e.EditFileName = e.OldFileName = "CONFIG1";
    e.EditPassword = "";
    // One Enter takes the offered Y. A further question would find the script empty, and the
    // exception would fail the test because SaveEntry runs outside Add.
    Enter();
    SaveEntry(tav());
    EXPECT_EQ(host().KeysLeft(), 0u);
    EXPECT_EQ(SlotOnDisk(1).Description(), "Office 2");
    EXPECT_EQ(Lines("C:\\TAV\\CONFIG1.A01")[0], "REM Office 2 / AUTOEXEC.BAT");
  }
}

TEST_F(AddConfigurationTest, FilesKeptFromADeletedEntryAreOverwrittenOnlyWhenAsked) {
  // The body has a blank line and a closing remark on purpose: the "nn" case shows that a file
  // which is kept loses both and gets a new header.
  const std::vector<std::string> oldAutoexec = {"REM Old / AUTOEXEC.BAT", "SET OLD=1", "",
                                                "REM note"};
  const std::vector<std::string> oldConfig = {"REM Old / CONFIG.SYS", "DEVICE=OLD.SYS"};
  auto prepare = [&] {
    AddEntry(1, "Office", "CONFIG1");
    AddEntry(2, "Home", "CONFIG2");
    // A slot with a file name but no description is free. It is the first free one here, and the
    // name offered for it, CONFIG3, meets the two files written below.
    slot(3).SetFileName("CONFIG3");  // deleted: the description went, the files stayed
    WriteStored("C:\\TAV\\CONFIG3.A03", oldAutoexec, StoredDay());
    WriteStored("C:\\TAV\\CONFIG3.C03", oldConfig, StoredDay());
    WriteRootFiles();
    Open();
  };

  // The question, as it waits for its answer.
  prepare();
  AddFromRootKeys("Again");
  // The script ends before the overwrite answer, so the run stops with the first question on the
  // screen.
  ASSERT_FALSE(Add());
  EXPECT_EQ(Text(13, 24, 33), "Configuration File Already Exists");
  EXPECT_EQ(AttrAt(13, 24), PairAttr(9));
  EXPECT_EQ(Text(15, 26, 29), "Overwrite CONFIG3.A03 [Y/N]: ");
  EXPECT_EQ(grid().cursorRow, 15);
  // The question starts at column 26 and has 29 characters with its closing blank, so the answer
  // cursor stands at 26 + 29 = 55.
  EXPECT_EQ(grid().cursorColumn, 55);
  EXPECT_FALSE(grid().cursor.Hidden());
  EXPECT_EQ(host().bells, 1);

  struct Case {
    std::string answers;
    std::vector<std::string> autoexec;
    std::vector<std::string> config;
  };
  // The two answers are independent, AUTOEXEC first and CONFIG second; "Yn" replaces one file and
  // keeps the other. Capitals and small letters both count.
  const std::vector<Case> cases = {
      {"nn",
       {"REM Again / AUTOEXEC.BAT", "SET OLD=1"},
       {"REM Again / CONFIG.SYS", "DEVICE=OLD.SYS"}},
      {"yy", With("REM Again / AUTOEXEC.BAT", kRootAutoexecKept),
       With("REM Again / CONFIG.SYS", kRootConfigKept)},
      // Other keys are ignored without a sound until Y or N.
      {"xqNn",
       {"REM Again / AUTOEXEC.BAT", "SET OLD=1"},
       {"REM Again / CONFIG.SYS", "DEVICE=OLD.SYS"}},
      {"Yn",
       With("REM Again / AUTOEXEC.BAT", kRootAutoexecKept),
       {"REM Again / CONFIG.SYS", "DEVICE=OLD.SYS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Reset();
    prepare();
    AddFromRootKeys("Again");
    Keys(c.answers);
    ASSERT_TRUE(Add());
    EXPECT_EQ(SlotOnDisk(3).Description(), "Again");
    EXPECT_TRUE(tav().edit.AutoexecExisted);
    EXPECT_TRUE(tav().edit.ConfigExisted);
    EXPECT_EQ(Lines("C:\\TAV\\CONFIG3.A03"), c.autoexec);
    EXPECT_EQ(Lines("C:\\TAV\\CONFIG3.C03"), c.config);
    EXPECT_EQ(host().bells, 2);  // one for each question
    EXPECT_EQ(host().KeysLeft(), 0u);
  }
}

// The first round of paths has a wrong AUTOEXEC path and a good CONFIG path. After the window both
// fields are gone through again, and the second round names the files that are copied.
TEST_F(AddConfigurationTest, AnImportPathThatDoesNotExistIsReportedAndAskedAgain) {
  AddEntry(1, "Office", "CONFIG1");
  WriteRootFiles();
  // Made through the host's file system, because the files written next need the directory to be
  // there.
  std::filesystem::create_directory(hostDir() + "/IMPORT");
  WriteStored("C:\\IMPORT\\NEW.BAT", {"REM imported", "SET IMPORTED=1"}, StoredDay());
  WriteStored("C:\\IMPORT\\NEW.SYS", {"FILES=40"}, StoredDay());
  Open();
  host().recordPauseScreens = true;
  Keys("Imported");
  Enter();
  Enter();
  Enter();
  Enter();
  Keys("y");
  ClearField();
  Keys("c:\\none.bat");  // the field takes capitals
  Enter();
  Enter();  // C:\CONFIG.SYS is there
  // The second round starts here, in the AUTOEXEC field, which still has the path that was not
  // found.
  ClearField();
  Keys("C:\\IMPORT\\NEW.BAT");
  Enter();
  ClearField();
  Keys("C:\\IMPORT\\NEW.SYS");
  Enter();
  ASSERT_TRUE(Add());

  const TextGrid* notFound =
      ScreenShowing(host().pauseScreens, 10, "Import AUTOEXEC.BAT Not Found");
  ASSERT_NE(notFound, nullptr);
  EXPECT_EQ(GridText(*notFound, 10, 26, 29), "Import AUTOEXEC.BAT Not Found");
  // The 22 characters are centred on the 80 columns: (80 - 22) / 2 = 29.
  EXPECT_EQ(GridText(*notFound, 12, 29, 22), "C:\\NONE.BAT Not Found.");
  EXPECT_EQ(notFound->At(12, 29).attr, PairAttr(8));
  // C:\CONFIG.SYS existed in the first round and its import file in the second, so no window may
  // name CONFIG.SYS.
  EXPECT_EQ(ScreenShowing(host().pauseScreens, 10, "Import CONFIG.SYS Not Found"), nullptr);
  EXPECT_EQ(host().bells, 1);

  // The copy message shows during a pause of its own and is found among the same recorded screens
  // as the not-found window.
  const TextGrid* copying = ScreenShowing(host().pauseScreens, 15, "C:\\IMPORT\\NEW.BAT");
  ASSERT_NE(copying, nullptr);
  EXPECT_EQ(GridText(*copying, 13, 26, 28), "Copying Import Configuration");
  EXPECT_EQ(GridText(*copying, 15, 20, 40), "Copying C:\\IMPORT\\NEW.BAT To CONFIG2.A02");
  // "REM imported" from the source is gone: imported files lose their remark lines like root files
  // do.
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.A02"), With("REM Imported / AUTOEXEC.BAT", {"SET IMPORTED=1"}));
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.C02"), With("REM Imported / CONFIG.SYS", {"FILES=40"}));
}

// A machine without CONFIG.SYS (or AUTOEXEC.BAT) is common: an add from the root files then
// names the missing file in a window and writes nothing at all.
TEST_F(AddConfigurationTest, AnAddFromRootFilesOfWhichOneIsMissingAddsNothing) {
  struct Case {
    std::string missing, title, text;
  };
  for (const Case& c : std::vector<Case>{
           {"CONFIG.SYS", "Root CONFIG.SYS Not Found", "C:\\CONFIG.SYS Not Found."},
           {"AUTOEXEC.BAT", "Root AUTOEXEC.BAT Not Found", "C:\\AUTOEXEC.BAT Not Found."}}) {
    SCOPED_TRACE(c.missing);
    Reset();
    AddEntry(1, "Office", "CONFIG1");
    WriteRootFiles();
    // Removed after both root files were written, so the machine differs from the normal case in
    // this one file.
    std::filesystem::remove(hostDir() + "/" + c.missing);
    Open();
    host().recordPauseScreens = true;
    const std::set<std::string> before = AllNames();
    AddFromRootKeys("Work");
    ASSERT_TRUE(Add());

    const TextGrid* window = ScreenShowing(host().pauseScreens, 10, c.title);
    ASSERT_NE(window, nullptr);
    const int length = static_cast<int>(c.text.size());
    // Centring gives 24 characters for CONFIG.SYS column 28 and 26 characters for AUTOEXEC.BAT
    // column 27.
    EXPECT_EQ(GridText(*window, 12, (80 - length) / 2, length), c.text);
    EXPECT_EQ(host().bells, 1);
    // The record must wait until both sources are known to exist; otherwise slot 2 would name a
    // pair that was not made.
    EXPECT_TRUE(SlotOnDisk(2).Free());
    // Would also show half a pair, such as a stored AUTOEXEC written before the lack of CONFIG.SYS
    // was noticed.
    EXPECT_EQ(AllNames(), before);
    EXPECT_EQ(tav().loop.LastSavedSlot, 0);
    EXPECT_FALSE(tav().loop.AddingNew);
  }
}

// Plays three rounds of the import fields: a bad CONFIG path, then an emptied AUTOEXEC path, then
// two good ones.
TEST_F(AddConfigurationTest, AnImportPathEmptiedAfterItWasFoundIsNoSourceToCopy) {
  AddEntry(1, "Office", "CONFIG1");
  WriteRootFiles();
  std::filesystem::create_directory(hostDir() + "/IMPORT");
  WriteStored("C:\\IMPORT\\NEW.BAT", {"SET IMPORTED=1"}, StoredDay());
  Open();
  host().recordPauseScreens = true;
  Keys("Imported");
  Enter();
  Enter();
  Enter();
  Enter();
  Keys("y");
  Enter();  // C:\AUTOEXEC.BAT is there
  ClearField();
  Keys("C:\\NONE.SYS");
  Enter();
  // The AUTOEXEC path found the first time is emptied, the CONFIG path put right: both marks
  // say found, but an empty path names nothing to copy, so the fields run again.
  ClearField();
  Enter();
  ClearField();
  Keys("C:\\CONFIG.SYS");
  Enter();
  // Third round: the cursor is back in the AUTOEXEC field, now empty, and the new path is typed
  // there.
  ClearField();
  Keys("C:\\IMPORT\\NEW.BAT");
  Enter();
  // Takes the CONFIG path as it was put right in the second round.
  Enter();
  ASSERT_TRUE(Add());

  EXPECT_EQ(host().bells, 1);  // the one not-found window; the empty path is not reported
  // Compares addresses, not contents: the first screen with this text must be the very first one
  // recorded.
  EXPECT_EQ(ScreenShowing(host().pauseScreens, 12, "NONE.SYS Not Found."), &host().pauseScreens[0]);
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.A02"), With("REM Imported / AUTOEXEC.BAT", {"SET IMPORTED=1"}));
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.C02"), With("REM Imported / CONFIG.SYS", kRootConfigKept));
  EXPECT_EQ(host().KeysLeft(), 0u);
}

TEST_F(AddConfigurationTest, InvalidFileNamesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string typed;
  };
  // The names break the rule in different ways: a path, a dot, nothing at all, a drive, a blank
  // and a device name. The name becomes part of a path, so "..\EVIL" would place the pair outside
  // the home directory.
  const std::vector<Case> cases = {{"..\\EVIL"}, {"A.B"}, {""}, {"C:X"}, {"A B"}, {"NUL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Reset();
    AddEntry(1, "Office", "CONFIG1");
    WriteRootFiles();
    Open();
    host().recordPauseScreens = true;
    const std::set<std::string> before = AllNames();
    Keys("Games");
    Enter();
    // 8 is the width of the file name field, enough to remove the offered CONFIG2.
    ClearField(8);
    Keys(c.typed);
    // The name is checked when the whole form ends, not when its field is left. This Enter only
    // goes on to the password, and the next one brings the refusal.
    Enter();
    Enter();
    // Stops at the fields' second run: nothing has been written yet.
    ASSERT_FALSE(Add());
    EXPECT_EQ(AllNames(), before);
    // One pause means one window. The second run of the fields waits for a key and does not pause.
    ASSERT_EQ(host().pauseScreens.size(), 1u);
    const TextGrid& shown = host().pauseScreens[0];
    EXPECT_EQ(GridText(shown, 11, 32, 17), "Invalid File Name");
    EXPECT_NE(GridText(shown, 13, 15, 50).find("1 To 8 Characters"), std::string::npos);
    EXPECT_NE(GridText(shown, 15, 15, 50).find("Device Such As NUL"), std::string::npos);
    EXPECT_EQ(host().bells, 1);
    // The fields' cursor lies under the window's texts: it is hidden while the window shows.
    EXPECT_TRUE(shown.cursor.Hidden());
    EXPECT_FALSE(grid().cursor.Hidden());
    EXPECT_EQ(grid().cursorRow, 13);  // back in the description field
    // The typed description outlives the refusal: it is cleared when the add begins, not when the
    // fields run again.
    EXPECT_EQ(Text(13, 17, 5), "Games");

    // The same name once more, this time put right: a refusal must not spoil the save that follows
    // it.
    Reset();
    AddEntry(1, "Office", "CONFIG1");
    WriteRootFiles();
    Open();
    Keys("Games");
    Enter();
    ClearField(8);
    Keys(c.typed);
    Enter();
    Enter();
    Enter();  // the description again
    // The refused name is still in its field and has to be cleared before GAMES is typed.
    ClearField(8);
    Keys("GAMES");
    Enter();
    Enter();
    Enter();
    Keys("n");
    ASSERT_TRUE(Add());
    EXPECT_EQ(SlotOnDisk(2).FileName(), "GAMES");
    EXPECT_EQ(Lines("C:\\TAV\\GAMES.A02")[0], "REM Games / AUTOEXEC.BAT");
    // Looks through the whole drive, because a file made from "..\EVIL" would lie in the root and
    // not in C:\TAV.
    for (const std::string& name : AllNames()) {
      EXPECT_EQ(name.find("EVIL"), std::string::npos) << name;
    }
  }
}

// In the second run the name is still A*B, but the description is empty and is tested first, so
// the add ends without a second window.
TEST_F(AddConfigurationTest, AnEmptyDescriptionAfterARefusedNameStillAbandons) {
  AddEntry(1, "Office", "CONFIG1");
  Open();
  const std::vector<uint8_t> list = Bytes("C:\\TAV\\TAV.DAT");
  const std::set<std::string> files = HomeFiles();
  Keys("Games");
  Enter();
  ClearField(8);
  Keys("A*B");
  Enter();
  Enter();
  // 45 is the width of the description field; the cursor is at its start because the fields begin
  // again there.
  ClearField(45);
  Enter();
  Enter();
  Enter();
  ASSERT_TRUE(Add());
  // The one bell belongs to the refused name; giving up makes no sound.
  EXPECT_EQ(host().bells, 1);
  EXPECT_EQ(Bytes("C:\\TAV\\TAV.DAT"), list);
  EXPECT_EQ(HomeFiles(), files);
}

// Esc while the file name is still refused leaves the dialog with nothing written, as N at the
// save question would: Esc on the refused form at once, or after the window once more.
TEST_F(AddConfigurationTest, EscOnARefusedNameLeavesTheDialog) {
  // Esc must work both in the form where the bad name was typed and in the form shown again after
  // the window.
  for (const bool enterFirst : {false, true}) {
    SCOPED_TRACE(enterFirst ? "Enter, then Esc" : "Esc");
    Reset();
    AddEntry(1, "Office", "CONFIG1");
    WriteRootFiles();
    Open();
    const std::set<std::string> before = AllNames();
    const std::vector<uint8_t> list = Bytes("C:\\TAV\\TAV.DAT");
    Keys("Games");
    Enter();
    ClearField(8);
    Keys("A*B");
    if (enterFirst) {
      Enter();
      Enter();  // refused; the fields run again from the description
    }
    Esc();
    ASSERT_TRUE(Add());
    // Esc on a bad name still shows the window before the dialog closes. With Enter first there
    // are two refusals, hence two bells and two pauses of 2000.
    EXPECT_EQ(host().bells, enterFirst ? 2 : 1);
    EXPECT_EQ(host().pauses, std::vector<int>(enterFirst ? 2 : 1, 2000));
    EXPECT_EQ(AllNames(), before);
    EXPECT_EQ(Bytes("C:\\TAV\\TAV.DAT"), list);
    EXPECT_FALSE(tav().loop.AddingNew);
    EXPECT_EQ(Row(10).find("Add New Configuration"), std::string::npos);
    EXPECT_TRUE(grid().cursor.Hidden());
  }
}

// Saves a renamed active entry without the dialog and follows the change to each place that
// repeats it: record, stored pair, root files, setup record and the two lines on the screen.
TEST_F(AddConfigurationTest, SavingTheActiveEntryRefreshesTheRootAndTheActiveLines) {
  struct Case {
    std::string usingCache;
    std::vector<int> cachePauses;
  };
  // The cache setting must change nothing but the pauses: Y adds two of 1500 milliseconds, N adds
  // none.
  const std::vector<Case> cases = {{"N", {}}, {"Y", {1500, 1500}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usingCache);
    Reset();
    AddEntry(1, "Office", "CONFIG1");
    AddEntry(2, "Home", "CONFIG2");
    MakeActive(2);
    setup().SetUsingCache(c.usingCache);
    setup().SetRootReadOnly("Y");
    // One root file is read-only before the save, so the save has to replace a read-only file, and
    // both must be read-only afterwards.
    ASSERT_EQ(disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 0);
    Open();
    // Set by hand, since no main screen has run here to note which description it shows as active.
    tav().loop.ShownActiveDescription = "Home";
    EditState& e = tav().edit;
    e.workingSlot = 2;
    e.EditDescription = "Home Office";
    e.EditFileName = "NET";
    // Unlike EditFileName, which makes the save move the pair from CONFIG2 to NET.
    e.OldFileName = "CONFIG2";
    e.EditPassword = "pw";
    Enter();
    SaveEntry(tav());

    const ConfigEntry saved = SlotOnDisk(2);
    EXPECT_EQ(saved.Description(), "Home Office");
    EXPECT_EQ(saved.FileName(), "NET");
    EXPECT_EQ(saved.Password(), "pw");
    EXPECT_EQ(tav().loop.LastSavedSlot, 2);
    // The pair moved to the new name and carries the new header.
    const std::set<std::string> files = HomeFiles();
    // Each count is 0 or 1 in a set, so a sum of 0 says that both old names are gone.
    EXPECT_EQ(files.count("CONFIG2.A02") + files.count("CONFIG2.C02"), 0u);
    EXPECT_EQ(Lines("C:\\TAV\\NET.A02")[0], "REM Home Office / AUTOEXEC.BAT");
    EXPECT_EQ(Lines("C:\\TAV\\NET.C02")[0], "REM Home Office / CONFIG.SYS");
    // Both root files are copies of the stored ones, stamps included, read-only again.
    for (const auto& [stored, root] : {std::pair{"C:\\TAV\\NET.A02", "C:\\AUTOEXEC.BAT"},
                                       std::pair{"C:\\TAV\\NET.C02", "C:\\CONFIG.SYS"}}) {
      EXPECT_EQ(Bytes(root), Bytes(stored)) << root;
      EXPECT_TRUE(Stamp(root).SameDosStamp(Stamp(stored))) << root;
      uint8_t attributes = 0;
      EXPECT_EQ(disk().GetAttributes(root, &attributes), 0);
      EXPECT_TRUE(attributes & attr::kReadOnly) << root;
    }
    const SetupRecord setupNow = SetupOnDisk();
    EXPECT_EQ(setupNow.ActiveDescription(), "Home Office");
    // The extension stays A02 under the new base name NET, because the entry is still in slot 2.
    EXPECT_EQ(setupNow.ActiveAutoexecExt(), "A02");
    EXPECT_EQ(setupNow.ActiveConfigExt(), "C02");
    EXPECT_EQ(tav().loop.ShownActiveDescription, "Home Office");
    EXPECT_NE(Row(3).find("Active:  Home Office"), std::string::npos);
    EXPECT_NE(Row(4).find("Copied:  Home Office"), std::string::npos);
    std::vector<int> cachePauses;
    // Other pauses of the save are left out, so the comparison depends on the cache setting alone.
    for (int ms : host().pauses) {
      if (ms == 1500) cachePauses.push_back(ms);
    }
    EXPECT_EQ(cachePauses, c.cachePauses);
    // The store's shared entry buffer must hold the record as saved, not the one from before the
    // edit.
    EXPECT_EQ(tav().store.entry.bytes, saved.bytes);
  }
}

// The counterpart of the test above: entry 1 is active and entry 2 is saved, so neither the root
// nor the setup file may change by a byte.
TEST_F(AddConfigurationTest, SavingAnEntryThatIsNotActiveLeavesTheRootAlone) {
  AddEntry(1, "Office", "CONFIG1");
  AddEntry(2, "Home", "CONFIG2");
  MakeActive(1);
  Open();
  const std::vector<uint8_t> rootAutoexec = Bytes("C:\\AUTOEXEC.BAT");
  const std::vector<uint8_t> setupFile = Bytes("C:\\TAV\\TAV.CFG");
  EditState& e = tav().edit;
  e.workingSlot = 2;
  e.EditDescription = "Home 2";
  e.EditFileName = e.OldFileName = "CONFIG2";
  Enter();
  SaveEntry(tav());
  EXPECT_EQ(SlotOnDisk(2).Description(), "Home 2");
  EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), rootAutoexec);
  EXPECT_EQ(Bytes("C:\\TAV\\TAV.CFG"), setupFile);
}

// Only the AUTOEXEC target is taken, by a file that belongs to no entry. The save must stop with
// the error number and not replace that file.
TEST_F(AddConfigurationTest, MovingThePairOntoExistingFilesEndsWithARunTimeError) {
  AddEntry(1, "Office", "CONFIG1");
  WriteStored("C:\\TAV\\NET.A01", {"stray"}, StoredDay());
  Open();
  EditState& e = tav().edit;
  e.workingSlot = 1;
  e.EditDescription = "Office";
  e.EditFileName = "NET";
  e.OldFileName = "CONFIG1";
  Enter();
  try {
    SaveEntry(tav());
    // Reached only when SaveEntry returns. Without it the test could pass although the move had
    // gone through.
    FAIL() << "the move onto NET.A01 was not refused";
  } catch (const RuntimeFailure& f) {
    EXPECT_EQ(f.number, kAccessDenied);
  }
  // Both sides of the refused move are checked: the stray file has its old text, and the pair is
  // still under its old name.
  EXPECT_EQ(Lines("C:\\TAV\\NET.A01"), std::vector<std::string>{"stray"});
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG1.A01")[0], "REM Office / AUTOEXEC.BAT");
}

TEST_F(AddConfigurationTest, ANewEntryInTheActiveSlotReachesTheRootOnlyOnceFilled) {
  struct Case {
    std::string overwrite;
    std::vector<std::string> autoexec;
  };
  // The root files differ from the stored pair. "yy" must therefore bring the root lines into the
  // slot, while "nn" must keep the stored PATH line and put it back into the root.
  const std::vector<Case> cases = {
      {"yy", With("REM Fresh / AUTOEXEC.BAT", kRootAutoexecKept)},
      {"nn", {"REM Fresh / AUTOEXEC.BAT", "PATH C:\\DOS;C:\\CONFIG1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overwrite);
    Reset();
    AddEntry(1, "Office", "CONFIG1");
    AddEntry(2, "Home", "CONFIG2");
    MakeActive(1);
    // Slot 1 becomes the first free slot while the setup record still has it as active, so the add
    // fills the active slot.
    slot(1).SetDescription("");  // the active entry was deleted, its files kept
    WriteRootFiles();
    Open();
    AddFromRootKeys("Fresh");
    Keys(c.overwrite);
    ASSERT_TRUE(Add());

    EXPECT_EQ(Lines("C:\\TAV\\CONFIG1.A01"), c.autoexec);
    // The root holds the filled pair, never a header alone.
    EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), Bytes("C:\\TAV\\CONFIG1.A01"));
    EXPECT_EQ(Bytes("C:\\CONFIG.SYS"), Bytes("C:\\TAV\\CONFIG1.C01"));
    EXPECT_EQ(SetupOnDisk().ActiveDescription(), "Fresh");
    EXPECT_EQ(tav().loop.ShownActiveDescription, "Fresh");
  }
}

TEST_F(AddConfigurationTest, TheRootCopyIsAnnouncedWithItsTexts) {
  AddEntry(1, "Office", "CONFIG1");
  WriteRootFiles();
  Open();
  host().recordPauseScreens = true;
  AddFromRootKeys("Work");
  ASSERT_TRUE(Add());
  // One pause for each file: screen 0 is the AUTOEXEC copy and screen 1 the CONFIG copy.
  ASSERT_EQ(host().pauseScreens.size(), 2u);
  EXPECT_EQ(host().pauses, (std::vector<int>{500, 500}));
  const TextGrid& first = host().pauseScreens[0];
  EXPECT_EQ(GridText(first, 13, 24, 32), "Copying Root Drive Configuration");
  EXPECT_EQ(first.At(13, 10).attr, PairAttr(9));
  // Centred by length: 38 characters start at (80 - 38) / 2 = 21, and the 36 of the CONFIG text at
  // 22.
  EXPECT_EQ(GridText(first, 15, 21, 38), "Copying C:\\AUTOEXEC.BAT To CONFIG2.A02");
  EXPECT_EQ(first.At(15, 10).attr, PairAttr(8));
  EXPECT_EQ(GridText(host().pauseScreens[1], 15, 22, 36), "Copying C:\\CONFIG.SYS To CONFIG2.C02");
  // The question window under it.
  EXPECT_EQ(GridText(first, 9, 28, 24), "Adding New Configuration");
  EXPECT_EQ(GridText(first, 11, 28, 25), "Configuration Description");
  // The description is shown with a blank on each side, 6 cells in all, and starts at (80 - 6) / 2
  // = 37.
  EXPECT_EQ(GridText(first, 12, 37, 6), " Work ");
  EXPECT_EQ(first.At(12, 37).attr, PairAttr(2));
}

TEST_F(AddConfigurationTest, TheImportQuestionBeepsAtOtherKeys) {
  AddEntry(1, "Office", "CONFIG1");
  WriteRootFiles();
  Open();
  Keys("Work");
  Enter();
  Enter();
  Enter();
  Enter();
  // Each key other than Y and N sounds the bell here, unlike at the overwrite question, which
  // ignores them silently. With F1 below there are three wrong keys and three bells.
  Keys("x5");
  host().PushKey(Extended(scan::kF1));
  ASSERT_FALSE(Add());  // still waiting for Y or N
  EXPECT_EQ(host().bells, 3);
  EXPECT_EQ(Text(9, 28, 24), "Adding New Configuration");
  EXPECT_EQ(Text(14, 15, 50), "Would You Like To Import An Existing Configuration");
  EXPECT_EQ(Text(15, 25, 30), "For This Configuration [Y/N]: ");
  EXPECT_EQ(Text(17, 25, 5), " Yes ");
  EXPECT_EQ(Text(17, 51, 4), " No ");
  EXPECT_TRUE(grid().cursor.Hidden());
  // Nothing is written while the source of the pair is still open.
  EXPECT_EQ(SlotOnDisk(2).Description(), "");
  // The files of slot 1 and the two TAV files are all there is: no CONFIG2 file may exist before
  // the question is answered.
  EXPECT_EQ(HomeFiles(),
            (std::set<std::string>{"CONFIG1.A01", "CONFIG1.C01", "TAV.CFG", "TAV.DAT"}));
}

TEST_F(AddConfigurationTest, FileExistsAnswersForFilesThatCanBeRead) {
  WriteStored("C:\\PLAIN.TXT", {"x"}, StoredDay());
  WriteStored("C:\\LOCKED.TXT", {"x"}, StoredDay());
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\LOCKED.TXT"), 0);
  // A file of no bytes, to show that existing does not depend on having contents.
  ASSERT_EQ(disk().ReplaceFile("C:\\EMPTY.TXT", {}), 0);
  Open();
  struct Case {
    std::string path;
    bool exists;
  };
  // A read-only or empty file counts, and capitals do not matter. A directory, an unknown
  // directory or drive and an empty path all answer false and do not end the program.
  const std::vector<Case> cases = {
      {"C:\\PLAIN.TXT", true},       {"c:\\plain.txt", true}, {"C:\\LOCKED.TXT", true},
      {"C:\\EMPTY.TXT", true},       {"C:\\TAV", false},      {"C:\\NONE.TXT", false},
      {"C:\\NOWHERE\\A.TXT", false}, {"Q:\\A.TXT", false},    {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(tav(), c.path), c.exists) << c.path;
}

// A machine whose boot drive is D:, with TAV installed in C:\TAV and no root files on C:.
TEST(AddConfigurationBootDriveTest, TheImportOffersTheRootFilesOfDriveC) {
  // Sets up its own host instead of using the fixture, because it needs two drives, each on its
  // own directory.
  const ScratchDirectory scratch("bv-bootd");
  const std::string& dir = scratch.path();
  std::filesystem::create_directories(dir + "/c/TAV");
  std::filesystem::create_directories(dir + "/d");
  {
    VirtualHost host("C=" + dir + "/c;D=" + dir + "/d", dir + "/c/TAV");
    DosDisk& disk = host.Disk();
    SetupRecord setup;
    setup.bytes = DistributedSetupRecord();
    // This setting separates the two roots: the import fields offer paths on C:, while the root
    // copy reads from D:.
    setup.SetBootDrive("D:\\");
    setup.SetHomeDirectory("C:\\TAV");
    setup.SetRunCount(5);
    ASSERT_EQ(disk.ReplaceFile("C:\\TAV\\TAV.CFG",
                               std::vector<uint8_t>(setup.bytes.begin(), setup.bytes.end())),
              0);
    ASSERT_EQ(disk.ReplaceFile("C:\\TAV\\TAV.DAT", DistributedConfigList(), nullptr, true), 0);
    // Only D: gets root files, so finding this line in the stored file proves which drive was
    // read.
    ASSERT_EQ(disk.WriteTextLines("D:\\AUTOEXEC.BAT", {"SET DRIVE=D"}), 0);
    ASSERT_EQ(disk.WriteTextLines("D:\\CONFIG.SYS", {"FILES=50"}), 0);

    Tav tav(host);
    // The steps to a ready program, done by hand: the screen comes first, then the store is
    // opened, and the setup is loaded from it.
    StartScreenLibrary(tav.screen);
    StartScreen(tav.screen);
    OpenStore(tav.store);
    LoadSetup(tav.store, {});
    host.recordPauseScreens = true;
    host.PushKeys("Work");
    // Description, file name, password and the offered Y of the save question; the y that follows
    // asks for the import.
    for (int i = 0; i < 4; ++i) host.PushKey(Ordinary(13));
    host.PushKeys("y");
    host.PushKey(Ordinary(13));
    host.PushKey(Ordinary(13));  // the two offered paths: neither is there
    host.PushKey(Ordinary(27));  // Esc: the root files after all
    AddConfiguration(tav);

    const TextGrid& autoexecMissing = host.pauseScreens[0];
    EXPECT_EQ(GridText(autoexecMissing, 15, 35, 15), "C:\\AUTOEXEC.BAT");
    EXPECT_EQ(GridText(autoexecMissing, 16, 35, 13), "C:\\CONFIG.SYS");
    EXPECT_EQ(GridText(autoexecMissing, 10, 26, 29), "Import AUTOEXEC.BAT Not Found");
    EXPECT_EQ(GridText(host.pauseScreens[1], 10, 27, 27), "Import CONFIG.SYS Not Found");
    EXPECT_EQ(GridText(host.pauseScreens[1], 12, 28, 24), "C:\\CONFIG.SYS Not Found.");
    // The import window's texts and buttons, under the not-found window.
    EXPECT_EQ(GridText(autoexecMissing, 16, 14, 20), "  Import CONFIG.SYS:");
    EXPECT_EQ(GridText(autoexecMissing, 18, 16, 14), " ENTER,\x19 Field");
    // The root copy names C:\ in its text, but reads the boot drive's files.
    // Leaving the fields with Esc checks the paths once more before the root files are taken.
    ASSERT_EQ(host.pauses, (std::vector<int>{2000, 2000, 2000, 2000, 500, 500}));
    // Screens 0 to 3 are the not-found windows, so 4 is the first copy message.
    const TextGrid& copying = host.pauseScreens[4];
    EXPECT_EQ(GridText(copying, 15, 21, 38), "Copying C:\\AUTOEXEC.BAT To CONFIG1.A01");
    std::vector<std::string> lines;
    ASSERT_EQ(disk.ReadTextLines("C:\\TAV\\CONFIG1.A01", &lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"REM Work / AUTOEXEC.BAT", "SET DRIVE=D"}));
    ASSERT_EQ(disk.ReadTextLines("C:\\TAV\\CONFIG1.C01", &lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"REM Work / CONFIG.SYS", "FILES=50"}));
    // One bell for each not-found window; the root copies make no sound.
    EXPECT_EQ(host.bells, 4);
  }
}

}  // namespace
}  // namespace bv
