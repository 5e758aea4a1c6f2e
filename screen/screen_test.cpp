/*
 * Checks how the screen library and TAV's screen start up on a colour and on a monochrome display:
 * colour table, field colours, window stack, cursor shape and backdrop. A case describes its
 * machine to a VirtualHost first and only then runs StartScreenLibrary, which reads the display
 * type and the cursor shape once. StartScreen comes after it, because it replaces the library's
 * field colours with TAV's own.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "host/virtual_host.h"

namespace bv {
namespace {

struct ScreenStartTest : testing::Test {
  // The host is declared before the screen, so it is built first and destroyed last; Screen
  // attaches its grid to the host on construction and detaches it on destruction.
  VirtualHost host{"C=" + testing::TempDir(), testing::TempDir()};
  Screen s{host};
};

// The attribute of each pair on a colour and on a monochrome screen; the fg/bg pairs are
// read with PairColours, the others with Pair.
struct PairCase {
  int pair;
  bool fgbg;
  int colour, monochrome;
};
// The flag matters because the background of an fg/bg pair is not yet times 16: pair 5 in colour
// is 14 + 16 x 1 = 1Eh with PairColours, while Pair would add 14 + 1 and give 0Fh.
const std::vector<PairCase> kPairs = {
    {0, false, 0x1F, 0x0F},  {1, false, 0x1E, 0x0F},  {2, false, 0x1B, 0x07},
    {3, false, 0x7F, 0x70},  {4, true, 0x1B, 0x0F},   {5, true, 0x1E, 0x0F},
    {6, true, 0x1B, 0x07},   {7, false, 0x1B, 0x07},  {8, false, 0x70, 0x70},
    {9, false, 0x1E, 0x0F},  {10, false, 0x2E, 0x0F}, {11, false, 0x2B, 0x07},
    {12, false, 0x31, 0x07}, {13, false, 0x31, 0x70}, {14, false, 0x5E, 0x0F},
    {15, false, 0x2E, 0x0F}, {16, false, 0x2B, 0x07}, {17, true, 0x13, 0x07},
    {18, false, 0x1B, 0x70}, {19, false, 0x74, 0x7F}, {20, true, 0x70, 0x70},
    {21, false, 0x07, 0x07},
};

TEST_F(ScreenStartTest, StartScreenChoosesTheTableFieldColoursAndClearsTheScreen) {
  struct Case {
    bool colourDisplay;
    bool monochrome;
    uint8_t editing, normal;
  };
  const std::vector<Case> cases = {{true, false, 0x5E, 0x1B}, {false, true, 0x0F, 0x70}};
  // One entry for each pair of the table, so that a pair added there without its expected values
  // is noticed.
  ASSERT_EQ(kPairs.size(), static_cast<size_t>(kColourPairs));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colourDisplay ? "colour" : "monochrome");
    // A new screen for each case, since StartScreen replaces the colour table only on a monochrome
    // display and otherwise keeps the one the screen was built with.
    VirtualHost machine{"C=" + testing::TempDir(), testing::TempDir()};
    machine.SetColour(c.colourDisplay);
    Screen screen{machine};
    StartScreenLibrary(screen);
    // Fills the grid with a character and attribute that the start does not use, so a cell that
    // the clearing misses shows up.
    for (Cell& cell : screen.grid.cells) cell = Cell{'?', 0x4E};
    StartScreen(screen);

    EXPECT_EQ(screen.MonochromeScreen, c.monochrome);
    for (const PairCase& p : kPairs) {
      const int expected = c.monochrome ? p.monochrome : p.colour;
      EXPECT_EQ(p.fgbg ? PairColours(screen, p.pair) : Pair(screen, p.pair), expected)
          << "pair " << p.pair;
    }
    EXPECT_EQ(screen.fieldSettings.editingAttr, c.editing);
    EXPECT_EQ(screen.fieldSettings.normalAttr, c.normal);
    EXPECT_EQ(screen.fieldSettings.fill, ' ');
    EXPECT_TRUE(screen.fieldSettings.escEnds);
    // Pair 21 is 07h in both tables, so one expected cell serves both cases; ASSERT stops at the
    // first wrong cell instead of reporting up to 2000.
    for (const Cell& cell : screen.grid.cells) ASSERT_EQ(cell, (Cell{' ', 0x07}));
    EXPECT_EQ(screen.windows.size(), 1u);
    EXPECT_EQ(screen.grid.cursorRow, 1);
    EXPECT_EQ(screen.grid.cursorColumn, 1);
  }
}

TEST_F(ScreenStartTest, LibraryStartSetsTheStartupCursorOrTheNormalOne) {
  struct Case {
    const char* name;
    bool colourDisplay;
    CursorShape reported, startup, cursor;
  };
  const std::vector<Case> cases = {
      {"colour underline", true, {6, 7}, {6, 7}, {6, 7}},
      {"colour block", true, {0, 7}, {0, 7}, {0, 7}},
      {"colour half block beyond the normal value", true, {4, 7}, {4, 7}, {4, 7}},
      {"colour low underline", true, {7, 7}, {7, 7}, {6, 7}},
      {"colour hidden", true, {0x26, 7}, {0x26, 7}, {6, 7}},
      {"monochrome with a colour shape", false, {6, 7}, {11, 12}, {11, 12}},
      {"monochrome underline", false, {11, 12}, {11, 12}, {11, 12}},
      {"monochrome shape ending on line 11", false, {10, 11}, {11, 12}, {11, 12}},
      {"monochrome block", false, {0, 13}, {0, 13}, {0, 13}},
      {"monochrome low underline", false, {12, 13}, {12, 13}, {11, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualHost machine{"C=" + testing::TempDir(), testing::TempDir()};
    machine.SetColour(c.colourDisplay);
    machine.SetStartupCursor(c.reported);
    Screen screen{machine};
    // A value other than 0, so that the reset by StartScreenLibrary can be seen.
    screen.CommandCode = 99;
    StartScreenLibrary(screen);
    EXPECT_EQ(screen.startupShape, c.startup);
    EXPECT_EQ(screen.grid.cursor, c.cursor);
    EXPECT_EQ(screen.normalShape, c.colourDisplay ? (CursorShape{6, 7}) : (CursorShape{11, 12}));
    EXPECT_EQ(screen.CommandCode, 0);
    EXPECT_EQ(screen.fieldSettings.editingAttr, 0x70);
    EXPECT_EQ(screen.fieldSettings.normalAttr, 0x07);
    EXPECT_TRUE(screen.fieldSettings.fields.empty());
  }
}

TEST_F(ScreenStartTest, BackdropCoversTheScreenInPairZero) {
  StartScreenLibrary(s);
  StartScreen(s);
  PaintBackdrop(s);
  // 1Fh is pair 0 of the colour table, so this test needs the fixture's host to report a colour
  // display by default; a monochrome one would give 0Fh.
  for (const Cell& cell : s.grid.cells) ASSERT_EQ(cell, (Cell{176, 0x1F}));
}

}  // namespace
}  // namespace bv
