/*
 * These tests drive the window stack on a virtual host and compare the resulting grid cell by
 * cell. The usual pattern is to copy the grid, open windows, disturb text and cursor, and check
 * that removal brings the copy back. Fatal errors are observed through the ProgramEnd exception,
 * after which the report is still on the grid to be read. Cases that need another startup cursor
 * or a fresh screen build their own host, since the fixture's screen has already been started.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "host/process/program_end.h"
#include "host/virtual_host.h"
#include "screen/screen.h"

namespace bv {
namespace {

struct WindowsTest : testing::Test {
  VirtualHost host{"C=" + testing::TempDir(), testing::TempDir()};
  // Declared after host because it is built from it.
  Screen s{host};

  void SetUp() override {
    StartScreenLibrary(s);
    StartScreen(s);
    PaintBackdrop(s);
  }

  // The exit code the call ended the program with, if it did.
  static std::optional<int> EndCode(const std::function<void()>& call) {
    try {
      call();
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    // Kept apart from exit code 0, so a call that simply returns cannot pass for one that ended
    // the program.
    return std::nullopt;
  }
};

TEST_F(WindowsTest, FullScreenWindowBlanksTheScreenAndRemoveRestoresEverything) {
  WriteAt(s, 3, 5, 0x4F, "under the window");
  PlaceCursor(s, 17, 42);
  // Hidden here so that the test can tell the window's visible cursor from the hidden one that
  // must come back.
  HideCursor(s);
  const TextGrid before = s.grid;

  OpenWindow(s, 1, 1, 25, 80, 7, 7, 0, 1);
  for (const Cell& cell : s.grid.cells) ASSERT_EQ(cell, (Cell{' ', 0x07}));
  EXPECT_EQ(s.grid.cursorRow, 1);
  EXPECT_EQ(s.grid.cursorColumn, 1);
  EXPECT_EQ(s.grid.cursor, s.startupShape);
  EXPECT_FALSE(s.grid.cursor.Hidden());

  // Whatever happens in between, the level below comes back as it was.
  WriteWindow(s, 2, 1, "Editor failed");
  EXPECT_EQ(RowText(s, 2, 1, 13), "Editor failed");
  // The shape and position set here belong to the window; RemoveWindow must take both from the
  // entry below instead.
  SetCursorType(s, 2);
  PlaceCursor(s, 25, 80);
  RemoveWindow(s);
  EXPECT_EQ(s.grid.cells, before.cells);
  EXPECT_EQ(s.grid.cursorRow, 17);
  EXPECT_EQ(s.grid.cursorColumn, 42);
  EXPECT_EQ(s.grid.cursor, before.cursor);
  EXPECT_TRUE(s.grid.cursor.Hidden());
  EXPECT_EQ(s.windows.size(), 1u);
}

// Opens as many windows as the stack allows, each with its own cursor position and shape beneath
// it, so a value restored from the wrong level shows.
TEST_F(WindowsTest, NestedWindowsComeBackLevelByLevel) {
  struct Level {
    int row, column;
    CursorShape shape;
    TextGrid grid;
  };
  std::vector<Level> levels;
  const std::vector<CursorShape> shapes = {{6, 7}, {0, 7}, {0x26, 7}, {3, 7}, {0x20, 0}};
  for (int i = 0; i < 5; ++i) {
    PlaceCursor(s, 2 + i, 3 + i);
    SetCursorShape(s, shapes[i]);
    // Copied before the window opens, so levels[i] is the screen that removing window i must bring
    // back.
    levels.push_back({2 + i, 3 + i, shapes[i], s.grid});
    // Each window is one row shorter and two columns wider than the last, from 10 by 30 to 6 by
    // 38. It therefore covers parts of the earlier window as well as backdrop beside it. Framed
    // and plain windows alternate.
    OpenWindow(s, 0, 0, 10 - i, 30 + 2 * i, 0x17 + i, 0x1F, i % 2 == 0 ? 3 : 0, i + 1);
    WriteWindow(s, 1, 1, "level");
  }
  for (int i = 4; i >= 0; --i) {
    SCOPED_TRACE(i);
    RemoveWindow(s);
    EXPECT_EQ(s.grid.cells, levels[i].grid.cells);
    EXPECT_EQ(s.grid.cursorRow, levels[i].row);
    EXPECT_EQ(s.grid.cursorColumn, levels[i].column);
    EXPECT_EQ(s.grid.cursor, levels[i].shape);
  }
}

TEST_F(WindowsTest, FramedWindowDrawsTheDoubleLineAndWritesInsideIt) {
  OpenWindow(s, 0, 0, 6, 20, 0x1E, 0x1F, 3, 1);  // centred: rows 10-15, columns 31-50
  EXPECT_EQ(RowText(s, 10, 31, 20), "\xC9" + std::string(18, '\xCD') + "\xBB");
  for (int r = 11; r <= 14; ++r) {
    EXPECT_EQ(RowText(s, r, 31, 20), "\xBA" + std::string(18, ' ') + "\xBA") << "row " << r;
    EXPECT_EQ(s.grid.At(r, 32).attr, 0x1E);
    EXPECT_EQ(s.grid.At(r, 31).attr, 0x1F);
  }
  EXPECT_EQ(RowText(s, 15, 31, 20), "\xC8" + std::string(18, '\xCD') + "\xBC");
  // Cells just left of the top corner and just below the bottom one still show the backdrop, so
  // the frame has not spilled over.
  EXPECT_EQ(s.grid.At(10, 30), (Cell{176, 0x1F}));
  EXPECT_EQ(s.grid.At(16, 31), (Cell{176, 0x1F}));
  EXPECT_EQ(s.grid.cursorRow, 11);
  EXPECT_EQ(s.grid.cursorColumn, 32);

  // Row 2, column 3 count from the text area's corner at 11, 32, which gives screen row 12, column
  // 34.
  WriteWindow(s, 2, 3, "inside");
  EXPECT_EQ(RowText(s, 12, 34, 6), "inside");
  EXPECT_EQ(s.grid.At(12, 34).attr, 0x1E);
  EXPECT_EQ(TopWindow(s).areaRows, 4);
  EXPECT_EQ(TopWindow(s).areaColumns, 18);
}

TEST_F(WindowsTest, WindowsOpenWithTheShapeOfInitWindows) {
  struct Case {
    CursorShape startup, expected;
  };
  // The middle pair is a hidden startup shape, for which the normal shape is expected; the other
  // two are used unchanged.
  const std::vector<Case> cases = {{{0, 7}, {0, 7}}, {{0x26, 7}, {6, 7}}, {{6, 7}, {6, 7}}};
  for (const Case& c : cases) {
    VirtualHost machine{"C=" + testing::TempDir(), testing::TempDir()};
    machine.SetStartupCursor(c.startup);
    Screen screen{machine};
    StartScreenLibrary(screen);
    StartScreen(screen);
    // The current cursor is hidden first, so the expected shape cannot simply be carried over from
    // it.
    HideCursor(screen);
    OpenWindow(screen, 1, 1, 25, 80, 7, 7, 0, 1);
    EXPECT_EQ(screen.grid.cursor, c.expected);
  }
}

TEST_F(WindowsTest, WindowErrorsShowTheReportAndEndTheProgram) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> fault;
    std::string line1, line2;
    // Screen columns where the centred lines start; 0 goes with an empty line and is not used. In
    // the 40 columns from 21, a text of 17 characters starts at 21 + (40 - 17) / 2 = 32.
    int line1Column, line2Column;
  };
  const std::vector<Case> cases = {
      {"sixth window",
       [](Screen& screen) {
         // The first five succeed and the sixth ends the program. They reach only column 15, clear
         // of the columns from 19 on that are compared with the backdrop below.
         for (int i = 0; i < 6; ++i) OpenWindow(screen, 2 + i, 2 + i, 5, 10, 7, 7, 0, i + 1);
       },
       "Too many Windows!", "", 32, 0},
      {"nothing to remove", [](Screen& screen) { RemoveWindow(screen); }, "No window to remove!",
       "", 31, 0},
      {"removed once too often",
       [](Screen& screen) {
         OpenWindow(screen, 1, 1, 25, 80, 7, 7, 0, 1);
         RemoveWindow(screen);
         RemoveWindow(screen);
       },
       "No window to remove!", "", 31, 0},
      {"heap",
       [](Screen& screen) {
         // Calls the report directly with figures of its own, which covers the second text line
         // that the other cases leave blank.
         ReportWindowError(screen, "Not enough Heap space!", "Mem=1234/Max=560");
       },
       "Not enough Heap space!", "Mem=1234/Max=560", 30, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualHost machine{"C=" + testing::TempDir(), testing::TempDir()};
    machine.SetStartupCursor(CursorShape{0x20, 0});
    Screen screen{machine};
    StartScreenLibrary(screen);
    StartScreen(screen);
    PaintBackdrop(screen);
    PlaceCursor(screen, 1, 1);
    const TextGrid before = screen.grid;

    EXPECT_EQ(EndCode([&] { c.fault(screen); }), 0);

    // The box: rows 11-15, columns 20-61, double frame in F0, text area in 70.
    EXPECT_EQ(RowText(screen, 11, 20, 42), "\xC9" + std::string(40, '\xCD') + "\xBB");
    EXPECT_EQ(RowText(screen, 15, 20, 42), "\xC8" + std::string(40, '\xCD') + "\xBC");
    for (int r = 11; r <= 15; ++r) {
      EXPECT_EQ(screen.grid.At(r, 20).attr, 0xF0);
      EXPECT_EQ(screen.grid.At(r, 61).attr, 0xF0);
      // Columns 19 and 62 touch the box on either side and must be unchanged.
      EXPECT_EQ(screen.grid.At(r, 19), before.At(r, 19)) << "row " << r;
      EXPECT_EQ(screen.grid.At(r, 62), before.At(r, 62)) << "row " << r;
    }
    for (int r = 12; r <= 14; ++r) {
      for (int col = 21; col <= 60; ++col) ASSERT_EQ(screen.grid.At(r, col).attr, 0x70);
    }
    // Builds the expected 40 characters between the frame sides; screen column 32 becomes index
    // 11.
    auto line = [](const std::string& text, int column) {
      if (text.empty()) return std::string(40, ' ');
      std::string row(40, ' ');
      row.replace(column - 21, text.size(), text);
      return row;
    };
    EXPECT_EQ(RowText(screen, 12, 21, 40), line(c.line1, c.line1Column));
    EXPECT_EQ(RowText(screen, 13, 21, 40), line(c.line2, c.line2Column));
    EXPECT_EQ(RowText(screen, 14, 21, 40), line("Program halted.", 33));
    // Around the box the screen stays as it was (open windows are forgotten, not restored).
    EXPECT_EQ(RowText(screen, 10, 19, 44), std::string(44, '\xB0'));
    EXPECT_EQ(RowText(screen, 16, 19, 44), std::string(44, '\xB0'));
    // Painting the box sets the cursor shape used for windows, so this holds only if the report
    // puts the startup shape back afterwards.
    EXPECT_EQ(screen.grid.cursor, screen.startupShape);
    // Only the base entry is left, even in the case that had five windows open.
    EXPECT_EQ(screen.windows.size(), 1u);
  }
}

}  // namespace
}  // namespace bv
