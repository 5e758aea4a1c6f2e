#include "manager/main_screen.h"

#include <gtest/gtest.h>

#include "manager/list_view.h"
#include "screen/key_buttons.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

constexpr DosKey kEnterKey = Ordinary(13);
constexpr DosKey kEscKey = Ordinary(27);
constexpr DosKey kF8Key = Extended(scan::kF8);
constexpr DosKey kF9Key = Extended(scan::kF9);
constexpr DosKey kF10Key = Extended(scan::kF10);
constexpr DosKey kDownKey = Extended(scan::kDown);
constexpr DosKey kUpKey = Extended(scan::kUp);

using MainScreenTest = TavMachine;

// Three configurations, the first one active with the root files holding its pair.
void ThreeEntries(TavMachine& m) {
  m.AddEntry(1, "First", "FIRST");
  m.AddEntry(2, "Second", "SECOND", "", StoredDay(10));
  m.AddEntry(3, "Third", "THIRD", "", StoredDay(20));
  m.MakeActive(1);
}

TEST_F(MainScreenTest, TextsStandAtTheirRowsAndColumns) {
  ThreeEntries(*this);
  Run();  // no keys: the loop waits on the main screen until the script gives up
  ASSERT_EQ(end(), End::KeysRanOut);

  struct Place {
    int row, column;
    std::string text;
  };
  const std::vector<Place> places = {
      {1, 26, "Bootvane v2.62"},
      {22, 35, "TAV Commands"},
      {3, 31, "Active: "},
      {3, 39, " First "},
      {4, 31, "Copied: "},
      {4, 39, " First "},
      {7, 29, "Configuration Selection"},
      {9, 61, "Commands"},
      {16, 60, "Edit Files"},
      {9, 8, "First"},
      {10, 8, "Second"},
      {11, 8, "Third"},
      {10, 59, " F1 Add"},
      {12, 59, " F2 Rename"},
      {14, 59, " F3 Delete"},
      {17, 56, " Alt-A Autoexec"},
      {19, 56, " Alt-C Config"},
      {19, 20, "  ENTER to Execute"},
      {24, 3, " F4 Dir"},
      {24, 13, " F5 Env"},
      {24, 23, " F6 Info"},
      {24, 34, " F7 Setup"},
      {24, 46, " F8 Copy"},
      {24, 57, " F9 Boot"},
      {24, 68, " F10 Quit"},
  };
  for (const Place& p : places) {
    EXPECT_EQ(Text(p.row, p.column, static_cast<int>(p.text.size())), p.text)
        << "row " << p.row << " column " << p.column;
  }

  // The accents of the title: the initial of the product name and the version.
  EXPECT_EQ(AttrAt(1, 26), PairAttr(1));
  EXPECT_EQ(AttrAt(1, 27), PairAttr(2));
  EXPECT_EQ(AttrAt(1, 34), PairAttr(2));
  for (int column = 35; column <= 39; ++column) EXPECT_EQ(AttrAt(1, column), PairAttr(1));
  EXPECT_EQ(AttrAt(22, 35), PairAttr(1));
  EXPECT_EQ(AttrAt(2, 1), PairAttr(3));
  EXPECT_EQ(AttrAt(23, 80), PairAttr(3));
  EXPECT_EQ(grid().At(6, 1).ch, 176);  // the backdrop between the panels
  EXPECT_EQ(AttrAt(6, 1), PairAttr(0));

  // The bar on the first entry, the rest of the list in the list colours.
  EXPECT_EQ(AttrAt(9, 8), PairAttr(14));
  EXPECT_EQ(AttrAt(9, 52), PairAttr(14));
  EXPECT_EQ(AttrAt(10, 8), PairAttr(13));
  EXPECT_EQ(tav().list.HighlightedDescription, "First");

  // The scroll column, the bar under the list and the box's shadow.
  EXPECT_EQ(grid().At(9, 53).ch, 30);
  EXPECT_EQ(grid().At(14, 53).ch, 176);
  EXPECT_EQ(grid().At(19, 53).ch, 31);
  EXPECT_EQ(AttrAt(19, 53), PairAttr(12));
  EXPECT_EQ(grid().At(19, 8).ch, 176);
  EXPECT_EQ(grid().At(9, 54).ch, 220);
  EXPECT_EQ(AttrAt(9, 54), 0x70);
  EXPECT_EQ(grid().At(19, 54).ch, 219);
  EXPECT_EQ(grid().At(20, 9).ch, 223);
  EXPECT_EQ(grid().At(20, 54).ch, 223);
  EXPECT_EQ(grid().At(20, 55).ch, ' ');

  // The clock: 3 January 1992, 9:05 in the morning.
  EXPECT_EQ(Text(1, 3, 10), " 01/03/92 ");
  EXPECT_EQ(Text(1, 69, 10), "  9:05 am ");
  EXPECT_EQ(AttrAt(1, 69), PairAttr(2));

  // The loop hides the cursor.
  EXPECT_TRUE(grid().cursor.Hidden());
}

TEST_F(MainScreenTest, ClockTexts) {
  struct Case {
    int year, month, day, hour, minute;
    std::string date, time;
  };
  const std::vector<Case> cases = {
      {1992, 1, 3, 12, 0, "01/03/92", "12:00 am"},  // noon itself
      {1992, 1, 3, 12, 1, "01/03/92", "12:01 pm"},   {1992, 1, 3, 12, 59, "01/03/92", "12:59 pm"},
      {1991, 12, 31, 0, 30, "12/31/91", "12:30 am"}, {1991, 12, 31, 9, 5, "12/31/91", " 9:05 am"},
      {2005, 2, 14, 10, 15, "02/14/05", "10:15 am"}, {2005, 2, 14, 13, 7, "02/14/05", "1:07 pm"},
      {2000, 10, 9, 23, 45, "10/09/00", "11:45 pm"},
  };
  Open();
  for (const Case& c : cases) {
    host().SetClock(DosDateTime{c.year, c.month, c.day, c.hour, c.minute, 0, 0});
    EXPECT_EQ(DateText(tav()), c.date);
    EXPECT_EQ(TimeText(tav()), c.time) << c.hour << ":" << c.minute;
  }
}

// The clock runs while no key is waiting: the wait lasts until the minute turns, and the
// clock then shows the new one; a shorter time keeps the blank after it.
TEST_F(MainScreenTest, ClockTurnsAtTheMinuteWhileWaiting) {
  ThreeEntries(*this);
  host().SetClock(DosDateTime{1992, 1, 3, 12, 59, 30, 37});
  host().PushNoKey(2);  // the look before the wait finds no key, nor does the wait
  host().PushKey(kDownKey);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Text(1, 69, 10), " 1:00 pm  ");
  // The wait ended as the minute turned, not later.
  const DosDateTime now = host().Now();
  EXPECT_EQ(now.hour * 60 + now.minute, 13 * 60);
  EXPECT_EQ(now.second * 100 + now.hundredths, 0);
  EXPECT_EQ(tav().list.SelectedIndex, 2);
}

// The screen is first shown as the loop begins to wait, with the clock already drawn: the
// first frame is the whole main screen.
TEST_F(MainScreenTest, TheFirstScreenShownHasTheClock) {
  ThreeEntries(*this);
  host().SetClock(DosDateTime{1992, 1, 3, 13, 7, 59, 99});
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  ASSERT_TRUE(host().firstShown.has_value());
  const TextGrid& first = *host().firstShown;
  EXPECT_EQ(GridText(first, 1, 3, 10), " 01/03/92 ");
  EXPECT_EQ(GridText(first, 1, 69, 10), " 1:07 pm  ");
  EXPECT_EQ(GridText(first, 1, 26, 14), "Bootvane v2.62");
  EXPECT_EQ(GridText(first, 9, 8, 5), "First");
  EXPECT_EQ(GridText(first, 24, 3, 7), " F4 Dir");
}

TEST_F(MainScreenTest, EmptyListBeepsForCommandsOnTheHighlightedEntry) {
  const std::vector<DosKey> refused = {
      kEnterKey,
      Extended(scan::kF2),
      Extended(scan::kF3),
      kF8Key,
      Extended(scan::kAltA),
      Extended(scan::kAltC),
      kUpKey,
      kDownKey,
      Extended(scan::kHome),
      Extended(scan::kEnd),
  };
  for (const DosKey& key : refused) {
    SCOPED_TRACE(testing::Message() << "scan " << int(key.scan) << " ch " << int(key.ch));
    Reset();
    host().PushKey(key);
    host().PushKey(kF10Key);
    Run();
    EXPECT_EQ(end(), End::Program);
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(host().bells, 1);
    EXPECT_EQ(host().KeysLeft(), 0u);
  }
}

TEST_F(MainScreenTest, EmptyListShowsNoConfigurationsAndNoBar) {
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Text(9, 9, 25), "No Configurations Defined");
  EXPECT_EQ(AttrAt(9, 8), PairAttr(13));
  EXPECT_EQ(AttrAt(9, 9), PairAttr(13));
  EXPECT_TRUE(tav().list.ListEmpty);
  EXPECT_EQ(host().bells, 0);
}

TEST_F(MainScreenTest, F9RestartsOnAnEmptyListWithoutBeeping) {
  struct Case {
    std::string rebootMode;
    bool cold;
  };
  for (const Case& c : std::vector<Case>{{"W", false}, {"C", true}, {"c", false}}) {
    Reset();
    setup().SetRebootMode(c.rebootMode);
    host().PushKey(kF9Key);
    Run();
    EXPECT_EQ(end(), End::Restart) << c.rebootMode;
    EXPECT_EQ(cold(), c.cold);
    EXPECT_EQ(host().bells, 0);
  }
}

// F9 restarts at once: no root check, so a changed root file brings no warning, and no copy.
TEST_F(MainScreenTest, F9RestartsWithoutRootCheckOrCopy) {
  ThreeEntries(*this);
  EditRootByHand("AUTOEXEC.BAT");
  const std::vector<uint8_t> root = Bytes("C:\\AUTOEXEC.BAT");
  host().PushKey(kDownKey);
  host().PushKey(kF9Key);
  Run();
  EXPECT_EQ(end(), End::Restart);
  EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), root);
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "First");
  EXPECT_EQ(Row(5).find("WARNING"), std::string::npos);
}

TEST_F(MainScreenTest, F10AndEscLeaveAlikeWithTheExitScreen) {
  for (const DosKey& key : {kF10Key, kEscKey}) {
    Reset();
    ThreeEntries(*this);
    host().SetStartupCursor(CursorShape{6, 7});
    host().PushKey(key);
    Run();
    ASSERT_EQ(end(), End::Program);
    EXPECT_EQ(exitCode(), 0);
    EXPECT_FALSE(tav().store.isOpen);
    EXPECT_EQ(Row(1), std::string(33, ' ') + "Bootvane v2.62");
    EXPECT_EQ(AttrAt(1, 1), PairAttr(0));
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(Row(row), "") << row;
    EXPECT_EQ(AttrAt(25, 80), PairAttr(21));
    EXPECT_EQ(grid().cursorRow, 4);
    EXPECT_EQ(grid().cursorColumn, 1);
    EXPECT_EQ(grid().cursor, (CursorShape{6, 7}));
    EXPECT_EQ(host().bells, 0);
  }
}

// Keys the command reader does not translate repeat the command before them.
TEST_F(MainScreenTest, UntranslatedKeyRepeatsThePreviousCommand) {
  for (int i = 4; i <= 6; ++i) AddEntry(i, "Entry " + std::to_string(i), "E" + std::to_string(i));
  host().PushKey(kDownKey);
  host().PushKey(Extended(scan::kAltX));  // Down again
  host().PushKey(Extended(scan::kF11));   // and once more: a move past the end beeps
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(tav().list.SelectedIndex, 3);
  EXPECT_EQ(tav().list.BarRow, 11);
  EXPECT_EQ(host().bells, 1);
}

// After a dialog closed with Esc an untranslated key ends the loop as Esc does; as the first
// key of the session (CommandCode still 0) it does nothing.
TEST_F(MainScreenTest, UntranslatedKeyAfterEscLeaves) {
  ThreeEntries(*this);
  slot(2).SetPassword("pw");
  host().PushKey(Ordinary(1));  // Ctrl-A
  host().PushKey(kDownKey);
  host().PushKey(kEnterKey);
  host().PushKey(kEscKey);  // closes the password dialog
  host().PushKey(Extended(scan::kAltX));
  Run();
  EXPECT_EQ(end(), End::Program);
  EXPECT_EQ(exitCode(), 0);
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "First");
  EXPECT_EQ(host().bells, 0);
}

// Keys without a meaning on the main screen are ignored without a sound.
TEST_F(MainScreenTest, KeysWithoutMeaningAreIgnoredSilently) {
  ThreeEntries(*this);
  host().PushKey(kDownKey);
  for (uint8_t s : {scan::kPgDn, scan::kPgUp, scan::kLeft, scan::kRight, scan::kDel, scan::kIns}) {
    host().PushKey(Extended(s));
  }
  host().PushKeys("x7 \t");
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(tav().list.SelectedIndex, 2);
  EXPECT_EQ(host().bells, 0);
}

TEST_F(MainScreenTest, ActiveLinesCentreTheDescription) {
  struct Case {
    std::string description;
    int labelColumn;
  };
  const std::vector<Case> cases = {
      {std::string(45, 'D'), 11},  // (45 + 13) div 2 = 29
      {std::string(44, 'D'), 12},  // (44 + 13) div 2 = 28
      {"First", 31},
      {"", 34},
  };
  for (const Case& c : cases) {
    Reset();
    Open();
    tav().loop.ShownActiveDescription = c.description;
    DrawActiveLines(tav());
    EXPECT_EQ(Text(3, c.labelColumn, 8), "Active: ") << c.description.size();
    EXPECT_EQ(Text(4, c.labelColumn, 8), "Copied: ");
    EXPECT_EQ(Text(3, c.labelColumn + 8, static_cast<int>(c.description.size()) + 2),
              " " + c.description + " ");
  }
}

TEST_F(MainScreenTest, ActiveLinesColoursOnColourAndMonochromeScreens) {
  struct Case {
    bool colour;
    uint8_t label, description, row;
  };
  for (const Case& c : std::vector<Case>{{true, 0x7F, 0x1B, 0x70}, {false, 0x70, 0x07, 0x70}}) {
    Reset();
    host().SetColour(c.colour);
    Open();
    tav().loop.ShownActiveDescription = "First";
    DrawActiveLines(tav());
    EXPECT_EQ(tav().screen.MonochromeScreen, !c.colour);
    EXPECT_EQ(AttrAt(3, 31), c.label);
    EXPECT_EQ(AttrAt(4, 38), c.label);
    EXPECT_EQ(AttrAt(3, 39), c.description);
    EXPECT_EQ(AttrAt(4, 45), c.description);
    EXPECT_EQ(AttrAt(4, 46), c.row);
    EXPECT_EQ(AttrAt(3, 1), c.row);
    EXPECT_EQ(AttrAt(4, 80), c.row);
  }
}

// After an activation "Copied: " names the copied configuration; "Active: " keeps naming the
// one that was active when the program started.
TEST_F(MainScreenTest, CopiedLineNamesTheCopyActiveLineStays) {
  ThreeEntries(*this);
  host().PushKey(kDownKey);
  host().PushKey(kF8Key);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Row(3), std::string(30, ' ') + "Active:  First");
  EXPECT_EQ(Row(4), std::string(30, ' ') + "Copied:  Second");
  EXPECT_EQ(AttrAt(4, 32), 0x7F);
  EXPECT_EQ(AttrAt(4, 40), 0x1B);
  EXPECT_EQ(AttrAt(4, 1), 0x70);
  EXPECT_EQ(tav().loop.ShownActiveDescription, "First");
}

TEST_F(MainScreenTest, FortyFiveCharacterDescriptionAfterCopy) {
  const std::string longText(45, 'L');
  AddEntry(1, "First", "FIRST");
  AddEntry(2, longText, "LONG");
  MakeActive(1);
  host().PushKey(kDownKey);
  host().PushKey(kF8Key);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Text(4, 11, 8), "Copied: ");
  EXPECT_EQ(Text(4, 19, 47), " " + longText + " ");
}

TEST_F(MainScreenTest, MonochromeCopiedLineKeepsAWhiteLabel) {
  host().SetColour(false);
  ThreeEntries(*this);
  host().PushKey(kDownKey);
  host().PushKey(kF8Key);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(AttrAt(4, 32), 0x7F);
  EXPECT_EQ(AttrAt(4, 40), 0x07);
  EXPECT_EQ(AttrAt(3, 33), 0x70);  // the "Active: " label of a monochrome screen
}

// Enter on the active configuration while the root files hold it: only the error window,
// nothing copied, and the restart follows.
TEST_F(MainScreenTest, EnterOnTheActiveConfigurationReportsAndRestarts) {
  ThreeEntries(*this);
  host().recordPauseScreens = true;
  host().PushKey(kEnterKey);
  Run();
  ASSERT_EQ(end(), End::Restart);
  ASSERT_EQ(host().pauseScreens.size(), 1u);
  const TextGrid& shown = host().pauseScreens[0];
  EXPECT_EQ(GridText(shown, 10, 22, 36), "Copying Selected Files to Root Error");
  EXPECT_EQ(GridText(shown, 12, 19, 42), "Selected Configuration Files Already Exist");
  EXPECT_EQ(GridText(shown, 13, 29, 22), "In The Root Directory.");
  EXPECT_EQ(shown.At(10, 22).attr, PairAttr(9));
  EXPECT_EQ(shown.At(12, 19).attr, PairAttr(8));
  EXPECT_EQ(shown.At(15, 70).attr, 0x08);  // the shadow
  EXPECT_EQ(host().pauses, std::vector<int>{2000});
  EXPECT_EQ(host().bells, 1);
  // LoadSetup counted the start; nothing else changed.
  SetupRecord expected = setup();
  expected.SetRunCount(setup().RunCount() + 1);
  EXPECT_EQ(SetupOnDisk().bytes, expected.bytes);
}

TEST_F(MainScreenTest, EnterActivatesTheHighlightedConfigurationAndRestarts) {
  ThreeEntries(*this);
  setup().SetRebootMode("C");
  host().PushKey(kDownKey);
  host().PushKey(kDownKey);
  host().PushKey(kEnterKey);
  Run();
  ASSERT_EQ(end(), End::Restart);
  EXPECT_TRUE(cold());
  EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), Bytes("C:\\TAV\\THIRD.A03"));
  EXPECT_EQ(Bytes("C:\\CONFIG.SYS"), Bytes("C:\\TAV\\THIRD.C03"));
  EXPECT_TRUE(Stamp("C:\\AUTOEXEC.BAT").SameDosStamp(Stamp("C:\\TAV\\THIRD.A03")));
  EXPECT_TRUE(Stamp("C:\\CONFIG.SYS").SameDosStamp(Stamp("C:\\TAV\\THIRD.C03")));
  const SetupRecord s = SetupOnDisk();
  EXPECT_EQ(s.ActiveDescription(), "Third");
  EXPECT_EQ(s.ActiveAutoexecExt(), "A03");
  EXPECT_EQ(s.ActiveConfigExt(), "C03");
  EXPECT_FALSE(tav().store.isOpen);
}

// F8 copies and stays on the main screen; F8 back on the first entry copies that one again.
TEST_F(MainScreenTest, F8CopiesWithoutRestartAndBack) {
  ThreeEntries(*this);
  const std::vector<uint8_t> firstAutoexec = Bytes("C:\\AUTOEXEC.BAT");
  host().PushKey(kDownKey);
  host().PushKey(kF8Key);
  host().PushKey(kUpKey);
  host().PushKey(kF8Key);
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), firstAutoexec);
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "First");
  EXPECT_EQ(Row(4), std::string(30, ' ') + "Copied:  First");
  EXPECT_EQ(host().pauses.size(), 0u);  // no error window: the root held Second then
}

// A password that is refused on Enter leaves the user on the main screen: no copy, no restart.
TEST_F(MainScreenTest, RefusedPasswordOnEnterStaysOnTheMainScreen) {
  ThreeEntries(*this);
  slot(2).SetPassword("Secret");
  host().PushKey(kDownKey);
  host().PushKey(kEnterKey);
  host().PushKeys("secret\r");
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_TRUE(tav().loop.ActivationRefused);
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "First");
  EXPECT_EQ(host().bells, 1);
  EXPECT_EQ(Text(7, 29, 23), "Configuration Selection");
}

// The first interactive start after the first-run set-up opens the setup screen and then
// refreshes the stamps of every used slot; later starts do neither.
TEST_F(MainScreenTest, FirstInteractiveStartRefreshesStamps) {
  struct Case {
    uint32_t runCountBefore;  // 0: the first-run set-up runs before
    std::string time, date;
  };
  for (const Case& c : std::vector<Case>{{0, "09:10:04", "01/03/92"}, {1, "", ""}}) {
    Reset();
    ThreeEntries(*this);
    setup().SetRunCount(c.runCountBefore);
    setup().SetEditorPath("C:\\TAV\\TAV.CFG");  // any file will do
    slot(2).SetAutoexecTime("");
    slot(2).SetAutoexecDate("");
    if (c.runCountBefore == 0) {
      host().SetEnvironment({"COMSPEC=C:\\COMMAND.COM"});
      host().PushKeys("y");          // the boot drive C:\ is confirmed
      host().PushKey(Ordinary(27));  // the setup screen is left as it is
    }
    host().PushKey(kF10Key);
    Run();
    ASSERT_EQ(end(), End::Program);
    EXPECT_EQ(SetupOnDisk().RunCount(), c.runCountBefore + 1);
    EXPECT_EQ(SlotOnDisk(2).AutoexecTime(), c.time);
    EXPECT_EQ(SlotOnDisk(2).AutoexecDate(), c.date);
  }
}

// Editing a stored file may change it; the stamps of the list are refreshed afterwards.
TEST_F(MainScreenTest, EditCommandsRefreshStamps) {
  for (const DosKey& key : {Extended(scan::kAltA), Extended(scan::kAltC)}) {
    Reset();
    ThreeEntries(*this);
    host().PushKey(key);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(SlotOnDisk(2).ConfigTime(), "09:10:06");
    EXPECT_EQ(SlotOnDisk(2).AutoexecSize(), Bytes("C:\\TAV\\SECOND.A02").size());
  }
}

TEST_F(MainScreenTest, SetupCommandDimsTheBarAndShowsItAgain) {
  ThreeEntries(*this);
  setup().SetEditorPath("C:\\TAV\\TAV.CFG");
  host().PushKey(Extended(scan::kF7));
  host().PushKey(Ordinary(27));
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(AttrAt(24, 4), PairColours(tav().screen, 5));
  EXPECT_EQ(AttrAt(24, 6), PairColours(tav().screen, 6));
}

// F4 to F7 leave the main screen as it was once their screens are closed: the bar stays on
// the entry it was on, the command bar is shown in its own colours again, nothing beeps and no
// configuration file changes.
TEST_F(MainScreenTest, CommandsWithoutTheirDialogsLeaveTheMainScreenAsItWas) {
  const auto arrange = [this] {
    Reset();
    for (int n = 1; n <= 12; ++n)
      AddEntry(n, "Entry " + std::to_string(n), "E" + std::to_string(n));
    MakeActive(1);
    setup().SetEditorPath("C:\\TAV\\TAV.CFG");  // the setup screen is left only with an editor
    for (int i = 0; i < 10; ++i) host().PushKey(kDownKey);  // scrolled once, the bar on row 18
  };
  arrange();
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  const TextGrid before = grid();
  ASSERT_EQ(Text(18, 8, 8), "Entry 11");
  ASSERT_EQ(AttrAt(18, 8), PairAttr(14));

  struct Command {
    uint8_t key;
    std::vector<DosKey> closing;  // the keys that close its screen
  };
  const std::vector<Command> commands = {{scan::kF4, {kEscKey}},
                                         {scan::kF5, {kEnterKey}},
                                         {scan::kF6, {kEnterKey}},
                                         {scan::kF7, {Ordinary(27)}}};
  for (const Command& command : commands) {
    SCOPED_TRACE(testing::Message() << "scan " << int(command.key));
    arrange();
    host().PushKey(Extended(command.key));
    for (DosKey key : command.closing) host().PushKey(key);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(grid().At(row, column), before.At(row, column))
            << "row " << row << " column " << column;
      }
    }
    EXPECT_EQ(tav().list.SelectedIndex, 11);
    EXPECT_EQ(tav().list.BarRow, 18);
    EXPECT_EQ(tav().list.HighlightedDescription, "Entry 11");
    EXPECT_EQ(host().bells, 0);
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(SlotOnDisk(n).bytes, slot(n).bytes) << n;
  }
}

// A refused password leaves ActivationRefused set; the next Enter clears it before its
// activation, so an activation that ends early (here: already active) goes on to the restart.
TEST_F(MainScreenTest, EveryActivationStartsWithActivationRefusedCleared) {
  ThreeEntries(*this);
  slot(2).SetPassword("pw");
  host().PushKey(kDownKey);
  host().PushKey(kEnterKey);
  host().PushKeys("no\r");  // refused: no restart
  host().PushKey(kUpKey);
  host().PushKey(kEnterKey);  // First is in the root: the error window, then the restart
  Run();
  ASSERT_EQ(end(), End::Restart);
  EXPECT_EQ(host().pauses, std::vector<int>{2000});
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "First");
}

// The frame drawn again over a scrolled list (after an exit was called off) keeps the part of
// the list the bar is in, so every row shows the position that belongs to it.
TEST_F(MainScreenTest, FrameDrawnAgainKeepsTheScrolledList) {
  for (int n = 1; n <= 12; ++n) AddEntry(n, "Entry " + std::to_string(n), "E" + std::to_string(n));
  Open();
  tav().list.BarRow = 9;
  tav().list.SelectedIndex = 1;
  DrawSelectionFrame(tav());
  for (int i = 0; i < 11; ++i) MoveBarDown(tav());
  MoveBarUp(tav());  // position 11 on row 17, positions 3 to 12 shown
  DrawSelectionFrame(tav());
  for (int row = 9; row <= 18; ++row) {
    EXPECT_EQ(Text(row, 8, 9), ("Entry " + std::to_string(row - 6) + "   ").substr(0, 9)) << row;
  }
  EXPECT_EQ(AttrAt(17, 8), PairAttr(14));
  EXPECT_EQ(tav().list.HighlightedDescription, "Entry 11");
}

// --- The root check before Enter, F8 and leaving ------------------------------------------

// The word the menu shows after "4) Continue with ": on leaving, the CONFIG warning spells it
// with a capital T.
TEST_F(MainScreenTest, LeavingWithAMismatchOffersTheMenuWithItsWord) {
  struct Case {
    std::vector<std::string> edited;
    std::string warningLine, word;
  };
  const std::vector<Case> cases = {
      {{"AUTOEXEC.BAT"}, "THE ACTIVE AUTOEXEC.BAT FILE DOES NOT MATCH", "Exiting to DOS"},
      {{"CONFIG.SYS"}, "THE ACTIVE CONFIG.SYS FILE DOES NOT MATCH", "Exiting To DOS"},
      {{"AUTOEXEC.BAT", "CONFIG.SYS"},
       "THE ACTIVE AUTOEXEC AND CONFIG FILES DO NOT",
       "Exiting to DOS"},
  };
  for (const Case& c : cases) {
    Reset();
    ThreeEntries(*this);
    for (const std::string& name : c.edited) EditRootByHand(name);
    host().PushKey(kF10Key);
    Run();  // the keys run out while the menu waits
    ASSERT_EQ(end(), End::KeysRanOut) << c.word;
    EXPECT_NE(Row(8).find(c.warningLine), std::string::npos) << Row(8);
    EXPECT_EQ(Text(17, 15, 17 + static_cast<int>(c.word.size())), "4) Continue with " + c.word);
  }
}

TEST_F(MainScreenTest, EnterAndF8OfferTheMenuWithCopyingCurrentSelection) {
  for (const DosKey& key : {kEnterKey, kF8Key}) {
    Reset();
    ThreeEntries(*this);
    EditRootByHand("CONFIG.SYS");
    host().PushKey(kDownKey);
    host().PushKey(key);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(Text(17, 15, 42), "4) Continue with Copying Current Selection");
  }
}

// Cancelling the menu with Enter or Esc while leaving calls the exit off; 4 leaves.
TEST_F(MainScreenTest, CancelledMenuWhileLeavingReturnsToTheMainScreen) {
  for (const DosKey& cancel : {kEnterKey, kEscKey}) {
    Reset();
    ThreeEntries(*this);
    EditRootByHand("AUTOEXEC.BAT");
    host().PushKey(kF10Key);
    host().PushKey(cancel);
    host().PushKey(kDownKey);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_TRUE(tav().store.isOpen);
    EXPECT_EQ(Text(7, 29, 23), "Configuration Selection");
    EXPECT_EQ(tav().list.SelectedIndex, 2);  // the loop reads keys again
    EXPECT_EQ(AttrAt(10, 8), PairAttr(14));
    EXPECT_TRUE(grid().cursor.Hidden());
  }
  Reset();
  ThreeEntries(*this);
  EditRootByHand("AUTOEXEC.BAT");
  host().PushKey(kF10Key);
  host().PushKey(kEscKey);
  host().PushKey(kF10Key);
  host().PushKeys("4");
  Run();
  EXPECT_EQ(end(), End::Program);
  EXPECT_EQ(exitCode(), 0);
}

// Enter with one differing file still activates after the menu was cancelled; with both
// differing, the cancelled menu calls the activation and the restart off.
TEST_F(MainScreenTest, EnterAfterCancelledMenuActivatesOnlyWhenOneFileDiffers) {
  struct Case {
    std::vector<std::string> edited;
    bool activates;
  };
  const std::vector<Case> cases = {
      {{"CONFIG.SYS"}, true},
      {{"AUTOEXEC.BAT"}, true},
      {{"AUTOEXEC.BAT", "CONFIG.SYS"}, false},
  };
  for (const Case& c : cases) {
    Reset();
    ThreeEntries(*this);
    for (const std::string& name : c.edited) EditRootByHand(name);
    const std::vector<uint8_t> rootBefore = Bytes("C:\\AUTOEXEC.BAT");
    host().PushKey(kDownKey);
    host().PushKey(kEnterKey);
    host().PushKey(kEscKey);
    Run();
    if (c.activates) {
      EXPECT_EQ(end(), End::Restart);
      EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), Bytes("C:\\TAV\\SECOND.A02"));
      EXPECT_EQ(SetupOnDisk().ActiveDescription(), "Second");
    } else {
      EXPECT_EQ(end(), End::KeysRanOut);
      EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), rootBefore);
      EXPECT_EQ(SetupOnDisk().ActiveDescription(), "First");
      EXPECT_FALSE(tav().loop.ActivationAllowed);
    }
  }
}

// After a cancelled menu with both files differing F8 copies nothing until a menu is answered
// with a number.
TEST_F(MainScreenTest, F8CopiesNothingWhileActivationIsNotAllowed) {
  ThreeEntries(*this);
  EditRootByHand("AUTOEXEC.BAT");
  EditRootByHand("CONFIG.SYS");
  host().PushKey(kDownKey);
  host().PushKey(kF8Key);
  host().PushKey(kEscKey);  // cancel: not allowed
  host().PushKey(kF8Key);
  host().PushKeys("4");  // continue: allowed again, and the copy follows
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), Bytes("C:\\TAV\\SECOND.A02"));
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "Second");
}

// The root check clears the part flags it has dealt with and keeps BothDiffer for Enter.
TEST_F(MainScreenTest, RootCheckResults) {
  struct Case {
    std::vector<std::string> edited;
    bool matches, both;
  };
  const std::vector<Case> cases = {
      {{}, true, false},
      {{"CONFIG.SYS"}, false, false},
      {{"AUTOEXEC.BAT", "CONFIG.SYS"}, false, true},
  };
  for (const Case& c : cases) {
    Reset();
    ThreeEntries(*this);
    for (const std::string& name : c.edited) EditRootByHand(name);
    host().PushKeys("4");
    Open();
    RootCheck(tav(), "Copying Current Selection", "Copying Current Selection");
    EXPECT_EQ(tav().loop.RootMatches, c.matches);
    EXPECT_EQ(tav().store.BothDiffer, c.both);
    EXPECT_FALSE(tav().store.AutoexecDiffers);
    EXPECT_FALSE(tav().store.ConfigDiffers);
  }
}

// An active configuration that is in no slot is never compared: the check matches.
TEST_F(MainScreenTest, RootCheckWithoutActiveSlotMatches) {
  ThreeEntries(*this);
  EditRootByHand("AUTOEXEC.BAT");
  setup().SetActiveDescription("Gone");
  Open();
  tav().store.BothDiffer = true;
  RootCheck(tav(), "Copying Current Selection", "Copying Current Selection");
  EXPECT_TRUE(tav().loop.RootMatches);
  EXPECT_FALSE(tav().store.BothDiffer);
}

// No active configuration (an empty ActiveDescription) is never compared with the root files:
// the lookup would find the lowest free slot, here a deleted entry whose files were kept.
TEST_F(MainScreenTest, EmptyActiveDescriptionIsNeverCompared) {
  for (const std::string& kept : {std::string("OLD"), std::string("")}) {
    Reset();
    AddEntry(1, "Deleted", "OLD");
    AddEntry(2, "Second", "SECOND");
    slot(1).SetDescription("");
    slot(1).SetFileName(kept);
    EditRootByHand("AUTOEXEC.BAT");
    EditRootByHand("CONFIG.SYS");
    host().PushKey(kF10Key);
    Run();
    EXPECT_EQ(end(), End::Program) << kept;
    EXPECT_EQ(exitCode(), 0);
  }
}

}  // namespace
}  // namespace bv
