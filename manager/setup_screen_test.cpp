#include "manager/setup_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

constexpr char kEditor[] = "C:\\EDIT.EXE";

class SetupScreenTest : public TavMachine {
 public:
  void SetUp() override {
    TavMachine::SetUp();
    Arrange();
  }

  // A fresh machine for the next case of a table: an editor that exists, root files on C:.
  void Fresh() {
    TearDown();
    TavMachine::SetUp();
    Arrange();
  }

  void Arrange() {
    WriteStored(kEditor, {"an editor"}, StoredDay());
    WriteStored("C:\\AUTOEXEC.BAT", {"@ECHO OFF"}, StoredDay());
    WriteStored("C:\\CONFIG.SYS", {"FILES=30"}, StoredDay());
    setup().SetBootDrive("C:\\");
    setup().SetHomeDirectory("C:\\TAV");
    setup().SetEditorPath(kEditor);
    setup().SetRebootMode("W");
    setup().SetRootReadOnly("N");
    setup().SetUsingCache("N");
    setup().SetCacheFileName("");
    setup().SetCacheFlushCommand("");
  }

  void Enter() { host().PushKey(Ordinary(13)); }
  void Esc() { host().PushKey(Ordinary(27)); }
  void Down(int times = 1) {
    for (int i = 0; i < times; ++i) host().PushKey(Extended(scan::kDown));
  }
  void ClearField(int width = 30) {
    for (int i = 0; i < width; ++i) host().PushKey(Extended(scan::kDel));
  }
  // From field 1 to field n, its text deleted and `text` typed instead.
  void Retype(int n, const std::string& text, int width = 30) {
    Down(n - 1);
    ClearField(width);
    host().PushKeys(text);
  }

  // Runs the setup screen; false when it waited for a key the script did not hold.
  bool Change() {
    try {
      ChangeSetup(tav());
      return true;
    } catch (const KeyScriptExhausted&) {
      return false;
    }
  }

  std::vector<uint8_t> SetupBytes() { return Bytes("C:\\TAV\\TAV.CFG"); }
  uint8_t Attributes(const std::string& path) {
    uint8_t a = 0;
    EXPECT_EQ(disk().GetAttributes(path, &a), 0) << path;
    return a;
  }
  bool SaveQuestionShown() {
    for (const TextGrid& g : host().pauseScreens) {
      if (GridText(g, 12, 26, 25) == "Save Setup Changes [Y/N]:") return true;
    }
    return GridText(grid(), 12, 26, 25) == "Save Setup Changes [Y/N]:";
  }
};

TEST_F(SetupScreenTest, ScreenShowsItsLabelsValuesAndColours) {
  setup().SetUsingCache("Y");
  setup().SetCacheFileName("C:\\CACHE.EXE");
  setup().SetCacheFlushCommand("/F");
  Open();
  ASSERT_FALSE(Change());  // waits in the first field

  struct Place {
    int row, column;
    std::string text;
    int pair;  // -1: not checked
  };
  const std::vector<Place> places = {
      {7, 32, "Change TAV Setup", 9},
      {7, 8, "\xF0", 7},
      {9, 12, "     Designated Boot Drive:", 8},
      {10, 12, "     TAV Default Directory:", 8},
      {11, 12, "   Your Editor Path & Name:", 8},
      {12, 12, "Reboot Options [", 8},
      {12, 28, "W", 19},
      {12, 29, "arm/", 8},
      {12, 33, "C", 19},
      {12, 34, "old]:", 8},
      {13, 12, "Root Config ReadOnly [", 8},
      {13, 34, "Y", 19},
      {13, 35, "/", 8},
      {13, 36, "N", 19},
      {14, 12, "  Using A Disk Cache [", 8},
      {14, 34, "Y", 19},
      {14, 36, "N", 19},
      {15, 9, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", 8},
      {15, 29, " Disk Cache Users Only ", 3},
      {15, 52, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", 8},
      {16, 12, "      Disk Cache File Name:", 8},
      {17, 12, "Cache Buffer Flush Command:", 8},
      {10, 40, "C:\\TAV" + std::string(24, ' '), 18},
      {11, 40, "C:\\EDIT.EXE" + std::string(19, ' '), 18},
      {12, 40, "W ", 18},
      {13, 40, "N ", 18},
      {14, 40, "Y ", 18},
      {16, 40, "C:\\CACHE.EXE" + std::string(18, ' '), 18},
      {17, 40, "/F" + std::string(28, ' '), 18},
      {19, 13, " ENTER,\x19 Field", 10},
      {19, 36, " \x18 Previous", 10},
      {19, 56, " ESC Exit", 10},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(testing::Message() << p.row << "," << p.column << " " << p.text);
    EXPECT_EQ(Text(p.row, p.column, static_cast<int>(p.text.size())), p.text);
    if (p.pair >= 0) {
      EXPECT_EQ(AttrAt(p.row, p.column), PairAttr(p.pair));
    }
  }
  // The first field is being edited; the title row spans the dialog, the shadow beside it.
  EXPECT_EQ(Text(9, 40, 3), "C:\\");
  EXPECT_EQ(AttrAt(9, 40), 0x5E);
  EXPECT_EQ(AttrAt(7, 6), PairAttr(9));
  EXPECT_EQ(AttrAt(7, 73), PairAttr(9));
  EXPECT_EQ(AttrAt(8, 74), 0x08);
  EXPECT_EQ(AttrAt(21, 7), 0x08);
  EXPECT_FALSE(grid().cursor.Hidden());
  EXPECT_EQ(grid().cursorRow, 9);
  EXPECT_EQ(grid().cursorColumn, 40);
}

// Leaving without a change writes nothing, asks nothing, and puts the screen back.
TEST_F(SetupScreenTest, LeavingUnchangedRestoresTheScreenAndKeepsTheFile) {
  Open();
  PaintBackdrop(tav().screen);
  const TextGrid before = grid();
  const std::vector<uint8_t> file = SetupBytes();
  Esc();
  ASSERT_TRUE(Change());
  EXPECT_EQ(grid().cells, before.cells);
  EXPECT_TRUE(grid().cursor.Hidden());
  EXPECT_EQ(SetupBytes(), file);
  EXPECT_EQ(host().KeysLeft(), 0u);
  EXPECT_EQ(host().bells, 0);
}

// The one-letter answers are stored normalised; the fields take letters as capitals.
TEST_F(SetupScreenTest, AnswersAreSavedNormalised) {
  struct Case {
    int field;
    std::string before, typed, saved;
  };
  const std::vector<Case> cases = {
      {4, "C", "w", "W"}, {4, "W", "x", "C"}, {4, "W", "", "C"},
      {5, "N", "y", "Y"}, {5, "Y", "q", "N"}, {5, "Y", "", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.before << " -> '" << c.typed << "'");
    Fresh();
    if (c.field == 4) setup().SetRebootMode(c.before);
    if (c.field == 5) setup().SetRootReadOnly(c.before);
    Open();
    Retype(c.field, c.typed, 2);
    Esc();
    Enter();  // "Save Setup Changes [Y/N]:" with its Y
    ASSERT_TRUE(Change());
    const SetupRecord saved = SetupOnDisk();
    EXPECT_EQ(c.field == 4 ? saved.RebootMode() : saved.RootReadOnly(), c.saved);
    EXPECT_EQ(tav().store.setup.bytes, saved.bytes);
  }
}

TEST_F(SetupScreenTest, EightValuesAreSavedCutAndWithoutOuterBlanks) {
  Open();
  Retype(1, "d:\\");
  Enter();
  ClearField();
  host().PushKeys("  c:\\tav  ");
  Down(2);
  ClearField(2);
  host().PushKeys("cx");  // two letters: not W, so a cold restart
  Down(2);
  ClearField(2);
  host().PushKeys("y");
  Down();
  host().PushKeys("smartdrv.exe");
  Down();
  host().PushKeys("/c");
  Enter();  // the last field: the run ends
  Enter();  // saved
  ASSERT_TRUE(Change());
  const SetupRecord r = SetupOnDisk();
  EXPECT_EQ(r.BootDrive(), "D:\\");
  EXPECT_EQ(r.HomeDirectory(), "C:\\TAV");
  EXPECT_EQ(r.EditorPath(), kEditor);
  EXPECT_EQ(r.RebootMode(), "C");
  EXPECT_EQ(r.RootReadOnly(), "N");
  EXPECT_EQ(r.UsingCache(), "Y");
  EXPECT_EQ(r.CacheFileName(), "SMARTDRV.EXE");
  EXPECT_EQ(r.CacheFlushCommand(), "/C");
  // With a cache in use the save is followed by a pause of 1500 ms.
  ASSERT_FALSE(host().pauses.empty());
  EXPECT_EQ(host().pauses.back(), 1500);
  // Everything but the eight fields is as it was.
  SetupRecord expected = setup();
  expected.SetBootDrive("D:\\");
  expected.SetRebootMode("C");
  expected.SetUsingCache("Y");
  expected.SetCacheFileName("SMARTDRV.EXE");
  expected.SetCacheFlushCommand("/C");
  expected.SetRunCount(setup().RunCount() + 1);
  EXPECT_EQ(r.bytes, expected.bytes);
}

// The cache fields count only while a cache is in use: with the cache question N they are
// emptied, and emptying them alone asks nothing.
TEST_F(SetupScreenTest, CacheFieldsCountOnlyWithACache) {
  struct Case {
    const char* name;
    std::string usingBefore;
    std::function<void(SetupScreenTest&)> keys;
    bool asks;
    std::string usingAfter, fileAfter, commandAfter;
  };
  const std::vector<Case> cases = {
      {"cache question turned to N", "Y",
       [](SetupScreenTest& t) {
         t.Retype(6, "n", 2);
         t.Esc();
       },
       true, "N", "", ""},
      {"already N: the leftover cache fields alone bring no question", "N",
       [](SetupScreenTest& t) { t.Esc(); }, false, "N", "C:\\CACHE.EXE", "/F"},
      {"already N: a changed flush command alone brings no question", "N",
       [](SetupScreenTest& t) {
         t.Retype(8, "/X");
         t.Esc();
       },
       false, "N", "C:\\CACHE.EXE", "/F"},
      {"cache in use: a changed flush command asks", "Y",
       [](SetupScreenTest& t) {
         t.Retype(8, "/X");
         t.Esc();
       },
       true, "Y", "C:\\CACHE.EXE", "/X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    setup().SetUsingCache(c.usingBefore);
    setup().SetCacheFileName("C:\\CACHE.EXE");
    setup().SetCacheFlushCommand("/F");
    Open();
    const std::vector<uint8_t> file = SetupBytes();
    host().recordPauseScreens = true;
    c.keys(*this);
    if (c.asks) Enter();
    ASSERT_TRUE(Change());
    EXPECT_EQ(host().KeysLeft(), 0u);
    if (!c.asks) {
      EXPECT_EQ(SetupBytes(), file);
      continue;
    }
    const SetupRecord r = SetupOnDisk();
    EXPECT_EQ(r.UsingCache(), c.usingAfter);
    EXPECT_EQ(r.CacheFileName(), c.fileAfter);
    EXPECT_EQ(r.CacheFlushCommand(), c.commandAfter);
  }
}

// The save question shows its window; N, an emptied answer or Esc keep the file as it was
// and the record in memory is read from it again.
TEST_F(SetupScreenTest, DeclinedSaveKeepsTheFileByteForByte) {
  {
    Open();
    Retype(4, "c", 2);
    Esc();
    ASSERT_FALSE(Change());  // waits in the save question
    EXPECT_EQ(Text(10, 33, 14), "Save TAV Setup");
    EXPECT_EQ(AttrAt(10, 33), PairAttr(9));
    EXPECT_EQ(Text(10, 16, 1), "\xF0");
    EXPECT_EQ(Text(12, 26, 25), "Save Setup Changes [Y/N]:");
    EXPECT_EQ(AttrAt(12, 26), PairAttr(8));
    EXPECT_EQ(Text(12, 52, 2), "Y ");
    EXPECT_EQ(grid().cursorRow, 12);
    EXPECT_EQ(grid().cursorColumn, 52);
  }
  struct Case {
    const char* name;
    std::function<void(SetupScreenTest&)> answer;
  };
  const std::vector<Case> cases = {
      {"N", [](SetupScreenTest& t) { t.host().PushKeys("n\r"); }},
      {"Esc", [](SetupScreenTest& t) { t.Esc(); }},
      {"emptied",
       [](SetupScreenTest& t) {
         t.host().PushKey(Extended(scan::kDel));
         t.Enter();
       }},
      {"YY",
       [](SetupScreenTest& t) {
         t.host().PushKey(Extended(scan::kRight));
         t.host().PushKeys("y\r");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    setup().SetRootReadOnly("Y");
    Open();
    const std::vector<uint8_t> file = SetupBytes();
    Retype(4, "c", 2);
    Down();
    ClearField(2);
    host().PushKeys("n");
    Esc();
    c.answer(*this);
    ASSERT_TRUE(Change());
    EXPECT_EQ(SetupBytes(), file);
    EXPECT_EQ(tav().store.setup.RebootMode(), "W");
    // The record as read again still keeps the root files read-only.
    EXPECT_EQ(Attributes("C:\\AUTOEXEC.BAT") & attr::kReadOnly, attr::kReadOnly);
  }
}

// An editor path that names no file: the beep, the error window for two seconds, and the
// fields again with the values as typed; the screen is left only with an existing file. A
// read-only editor counts as found.
TEST_F(SetupScreenTest, EditorMustNameAnExistingFile) {
  Open();
  host().recordPauseScreens = true;
  Retype(3, "c:\\none.exe");
  Esc();  // the error window, then the fields again
  Esc();  // still not there: once more
  Retype(3, kEditor);
  Esc();
  ASSERT_TRUE(Change());
  EXPECT_EQ(host().bells, 2);
  ASSERT_EQ(host().pauseScreens.size(), 2u);
  const TextGrid& shown = host().pauseScreens[0];
  EXPECT_EQ(GridText(shown, 12, 31, 18), "Editor Path Error ");
  EXPECT_EQ(GridText(shown, 14, 16, 48), "Editor Not Found - Check Editor Path and/or Name");
  EXPECT_EQ(shown.At(14, 16).attr, PairAttr(8));
  EXPECT_EQ(shown.At(12, 11).ch, ' ');  // no window mark
  EXPECT_EQ(shown.At(16, 70).attr, 0x08);
  EXPECT_EQ(GridText(shown, 11, 40, 11), "C:\\NONE.EXE");
  EXPECT_EQ(host().pauses[0], 2000);
  EXPECT_EQ(host().KeysLeft(), 0u);
  // Nothing changed in the end: the typed path was corrected to the one saved before.
  EXPECT_EQ(SetupOnDisk().EditorPath(), kEditor);

  Fresh();
  ASSERT_EQ(disk().SetReadOnlyAlone(kEditor), 0);
  Open();
  Esc();
  ASSERT_TRUE(Change());
  EXPECT_EQ(host().bells, 0);
}

// With RootReadOnly "Y" the root files are read-only once the screen closes, also when
// nothing changed; turning it to "N" makes no file writable.
TEST_F(SetupScreenTest, ReadOnlyRootFilesAfterClosing) {
  struct Case {
    const char* name;
    std::string before;
    std::string typed;  // "" leaves the field as it is
    bool readOnlyAfter;
  };
  const std::vector<Case> cases = {
      {"Y unchanged", "Y", "", true},
      {"turned to Y", "N", "y", true},
      {"N unchanged", "N", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    setup().SetRootReadOnly(c.before);
    Open();
    if (!c.typed.empty()) Retype(5, c.typed, 2);
    Esc();
    if (!c.typed.empty()) Enter();
    ASSERT_TRUE(Change());
    for (const char* root : {"C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS"}) {
      EXPECT_EQ((Attributes(root) & attr::kReadOnly) != 0, c.readOnlyAfter) << root;
    }
  }

  Fresh();
  setup().SetRootReadOnly("Y");
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 0);
  Open();
  Retype(5, "n", 2);
  Esc();
  Enter();
  ASSERT_TRUE(Change());
  EXPECT_EQ(SetupOnDisk().RootReadOnly(), "N");
  EXPECT_EQ(Attributes("C:\\AUTOEXEC.BAT") & attr::kReadOnly, attr::kReadOnly);
  EXPECT_EQ(Attributes("C:\\CONFIG.SYS") & attr::kReadOnly, 0);
}

}  // namespace
}  // namespace bv
