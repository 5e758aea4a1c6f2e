/*
 * Checks the screen library's drawing calls by running them on a virtual host and reading the
 * cells of the text grid back. The fixture starts the library before each test; many tests then
 * paint a known background, copy the grid, draw, and compare the grid with the copy. Several also
 * check the write position, which one call leaves behind and WriteNext picks up. Rows and columns
 * count from 1, and a text that passes column 80 runs on into the next row.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "host/virtual_host.h"
#include "screen/screen.h"

namespace bv {
namespace {

struct DrawingTest : testing::Test {
  VirtualHost host{"C=" + testing::TempDir(), testing::TempDir()};
  // Built from `host`, so it has to stay declared after it: members are constructed in declaration
  // order and destroyed in reverse.
  Screen s{host};

  void SetUp() override { StartScreenLibrary(s); }

  // Every cell different, so that a stray write anywhere shows.
  void FillPattern() {
    for (int i = 0; i < kScreenCells; ++i) {
      // 90 and 251 have no common factor, so a pair of character and attribute comes back only
      // after 90 * 251 = 22590 cells, far more than the screen has.
      s.grid.cells[i] = Cell{static_cast<uint8_t>('!' + i % 90), static_cast<uint8_t>(i % 251)};
    }
  }

  // The cells (row, column) that differ from `before`.
  std::set<std::pair<int, int>> Changed(const TextGrid& before) const {
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < kScreenCells; ++i) {
      // Turns the index into a position counted from 1: index 79 is row 1, column 80, and index 80
      // is row 2, column 1. A write that leaves a cell with its old value does not show here.
      if (!(s.grid.cells[i] == before.cells[i])) cells.insert({i / 80 + 1, i % 80 + 1});
    }
    return cells;
  }
};

TEST_F(DrawingTest, WriteCentredStartsAtTheMiddleWithTheSpareCellOnTheRight) {
  struct Case {
    std::string text;
    int left, right, firstColumn;
  };
  // The left margin is half the leftover, rounded down. 12 characters in 80 columns leave 68, so
  // 34 stay free and the text starts in column 35; 13 leave 67, so 33 stay free and it starts in
  // 34. Columns 19 to 61 are 43 wide, and 22 characters leave 21: 19 + 10 = 29.
  const std::vector<Case> cases = {
      {"twelve chars", 1, 80, 35},
      {"thirteen char", 1, 80, 34},
      {"Configuration Password", 19, 61, 29},
      {"ab", 10, 13, 11},   // even leftover: one cell each side
      {"abc", 10, 13, 10},  // odd leftover: the extra cell stays on the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The dots are renewed for each case, so the cells just before and after the text show whether
    // it was written too wide or in the wrong place.
    FillRegion(s, 3, 1, 1, 80, 0x07, '.');
    WriteCentred(s, 3, c.left, c.right, 0x1E, c.text);
    const int n = static_cast<int>(c.text.size());
    EXPECT_EQ(RowText(s, 3, c.firstColumn, n), c.text);
    EXPECT_EQ(s.grid.At(3, c.firstColumn - 1).ch, '.');
    EXPECT_EQ(s.grid.At(3, c.firstColumn + n).ch, '.');
    EXPECT_EQ(s.grid.At(3, c.firstColumn).attr, 0x1E);
    EXPECT_EQ(WriteRow(s), 3);
    EXPECT_EQ(WriteColumn(s), c.firstColumn + n);
  }
}

TEST_F(DrawingTest, AttributeMinusOneReplacesCharactersOnly) {
  // Pair 9 is attribute 0x1E here, the value the loop below expects to find unchanged. The title
  // has 5 characters in 40 columns, so it starts in column 10 + 17 = 27.
  FillRegion(s, 4, 10, 1, 40, Pair(s, 9), ' ');
  WriteCentred(s, 4, 10, 49, kKeepAttr, "Title");
  EXPECT_EQ(RowText(s, 4, 27, 5), "Title");
  for (int c = 10; c < 50; ++c) EXPECT_EQ(s.grid.At(4, c).attr, 0x1E) << "column " << c;

  // The same for a fill: a coloured area keeps its colours under new characters.
  FillRegion(s, 6, 1, 2, 5, 0x4F, 'x');
  FillRegion(s, 6, 1, 2, 5, kKeepAttr, 'y');
  for (int r = 6; r <= 7; ++r) {
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(s.grid.At(r, c), (Cell{'y', 0x4F}));
  }
}

TEST_F(DrawingTest, TextsRunOnIntoTheNextRowAndMoveTheWritePosition) {
  struct Case {
    const char* name;
    int row, column;
    std::string text;
    std::vector<std::pair<int, std::string>> rows;  // expected text from column 1 of a row
    int writeRow, writeColumn;
  };
  // From column 75 six characters fit, the other four go to row 6, and the position ends in column
  // 5. A text that ends exactly in column 80 leaves the position in column 1 of the next row, not
  // in column 81. Column 83 of row 9 is the same cell as column 3 of row 10.
  const std::vector<Case> cases = {
      {"from column 75",
       5,
       75,
       "ABCDEFGHIJ",
       {{5, std::string(74, '.') + "ABCDEF"}, {6, "GHIJ."}},
       6,
       5},
      {"ending in column 80",
       7,
       71,
       "0123456789",
       {{7, std::string(70, '.') + "0123456789"}},
       8,
       1},
      {"column beyond 80", 9, 83, "xy", {{10, "..xy."}}, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillRegion(s, 1, 1, 25, 80, 0x07, '.');
    WriteAt(s, c.row, c.column, 0x70, c.text);
    for (const auto& [row, text] : c.rows) {
      EXPECT_EQ(RowText(s, row, 1, static_cast<int>(text.size())), text) << "row " << row;
    }
    EXPECT_EQ(WriteRow(s), c.writeRow);
    EXPECT_EQ(WriteColumn(s), c.writeColumn);
  }
}

TEST_F(DrawingTest, WriteNextAndFillRegionContinueFromTheWritePosition) {
  FillRegion(s, 1, 1, 25, 80, 0x07, '.');
  WriteAt(s, 2, 3, 0x07, "Name:");
  WriteNext(s, 0x1B, " ANN");
  EXPECT_EQ(RowText(s, 2, 1, 13), "..Name: ANN..");
  EXPECT_EQ(s.grid.At(2, 9).attr, 0x1B);
  EXPECT_EQ(s.grid.At(2, 7).attr, 0x07);

  // A fill leaves the position behind its last cell, the bottom right one.
  FillRegion(s, 10, 5, 3, 4, 0x70, ' ');
  // The fill covers rows 10 to 12 and columns 5 to 8, so its last cell is row 12, column 8.
  EXPECT_EQ(WriteRow(s), 12);
  EXPECT_EQ(WriteColumn(s), 9);
  WriteNext(s, 0x07, "!");
  EXPECT_EQ(s.grid.At(12, 9).ch, '!');

  // WriteAtColours neither reads nor moves it.
  WriteAtColours(s, 1, 20, "elsewhere", 14, 1);
  // Column 10 comes from the "!" alone, which moved the position on from column 9.
  EXPECT_EQ(WriteRow(s), 12);
  EXPECT_EQ(WriteColumn(s), 10);
}

TEST_F(DrawingTest, NothingIsWrittenPastTheLastCellOfTheScreen) {
  FillPattern();
  const TextGrid before = s.grid;
  WriteAt(s, 25, 75, 0x70, "ABCDEFGHIJ");
  std::set<std::pair<int, int>> expected;
  for (int c = 75; c <= 80; ++c) expected.insert({25, c});
  EXPECT_EQ(Changed(before), expected);
  EXPECT_EQ(RowText(s, 25, 75, 6), "ABCDEF");
  // The position counts all ten characters, also the four that were dropped: column 85 of row 25
  // is column 5 of row 26. So it can lie below the screen, and later calls have to cope with that.
  EXPECT_EQ(WriteRow(s), 26);
  EXPECT_EQ(WriteColumn(s), 5);

  // Whatever follows at that position goes nowhere.
  const TextGrid after = s.grid;
  WriteNext(s, 0x07, "more");
  // Rows 24 to 28, columns 70 to 89: the part of row 24 beyond column 80 lands in columns 1 to 9
  // of row 25, and what lies past row 25, column 80 has to be dropped.
  FillRegion(s, 24, 70, 5, 20, 0x07, '#');
  WriteAtColours(s, 80, 25, "tail", 15, 0);
  DropShadow(s, 24, 78, 4, 6);
  ScrollRegionUp(s, 25, 1, 3, 80, 0x07);
  std::set<std::pair<int, int>> changed = Changed(after);
  for (const auto& [row, column] : changed) {
    EXPECT_GE(row, 24);
    EXPECT_LE(row, 25);
  }
}

TEST_F(DrawingTest, WriteAtColoursWritesOnlyFromACellOnTheScreen) {
  struct Case {
    const char* name;
    int column, row;
    std::string text;
    std::set<std::pair<int, int>> cells;
  };
  // The starting cell must itself be on the screen, so column 81 writes nothing, whereas WriteAt
  // carries such a column over into the next row. From a valid start the text does run on, until
  // the last cell of the screen.
  const std::vector<Case> cases = {
      {"row 26", 1, 26, "text", {}},
      {"column 81", 81, 3, "text", {}},
      {"column 0", 0, 3, "text", {}},
      {"row 0", 5, 0, "text", {}},
      {"empty text", 5, 3, "", {}},
      {"column 80 runs on", 80, 3, "XYZ", {{3, 80}, {4, 1}, {4, 2}}},
      {"last cell", 80, 25, "XYZ", {{25, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillPattern();
    const TextGrid before = s.grid;
    WriteAtColours(s, c.column, c.row, c.text, 14, 1);
    EXPECT_EQ(Changed(before), c.cells);
    // Foreground 14 on background 1 makes 1 * 16 + 14 = 0x1E.
    for (const auto& [row, column] : c.cells) EXPECT_EQ(s.grid.At(row, column).attr, 0x1E);
  }
  FillPattern();
  WriteAtColours(s, 80, 3, "XYZ", 11, 1);
  EXPECT_EQ(RowText(s, 3, 80, 3), "XYZ");
}

TEST_F(DrawingTest, DropShadowDarkensTheRightColumnAndBottomRowOffsetByOne) {
  FillPattern();
  const TextGrid before = s.grid;
  DropShadow(s, 5, 10, 4, 6);  // rows 5-8, columns 10-15
  // The rectangle passed in includes its shadow: the right column is 10 + 6 - 1 = 15 and the
  // bottom row 5 + 4 - 1 = 8. The shadow begins one row below the top and one column right of the
  // left edge, so (5, 15) and (8, 10) stay as they were.
  std::set<std::pair<int, int>> expected = {{6, 15}, {7, 15}, {8, 15}, {8, 11},
                                            {8, 12}, {8, 13}, {8, 14}};
  // Cells whose attribute was 8 already do not show as changed.
  std::erase_if(expected, [&](const auto& p) { return before.At(p.first, p.second).attr == 8; });
  EXPECT_EQ(Changed(before), expected);
  for (const auto& [row, column] : expected) {
    EXPECT_EQ(s.grid.At(row, column).ch, before.At(row, column).ch);
    EXPECT_EQ(s.grid.At(row, column).attr, 0x08);
  }
}

TEST_F(DrawingTest, SaveAndRestoreGiveBackExactlyTheRectangle) {
  FillPattern();
  const TextGrid before = s.grid;
  RegionBuffer buffer;
  SaveRegion(s, 7, 19, 11, 44, buffer);
  EXPECT_EQ(buffer.size(), 11u * 44u);
  // The shadow takes column 62 and row 17, just outside the window of 10 by 43 filled next. That
  // is why the saved rectangle is one row and one column larger than the window.
  DropShadow(s, 7, 19, 11, 44);
  FillRegion(s, 7, 19, 10, 43, Pair(s, 8), ' ');
  WriteCentred(s, 7, 19, 61, Pair(s, 9), "Configuration Password");
  MarkWindow(s, 7, 20);
  RestoreRegion(s, 7, 19, 11, 44, buffer);
  EXPECT_TRUE(Changed(before).empty());

  // A rectangle running past column 80 wraps like everything else and still comes back.
  SaveRegion(s, 3, 78, 2, 5, buffer);
  FillRegion(s, 3, 78, 2, 5, 0x07, ' ');
  // Column 81 of row 3 is this cell, so the blank proves that the fill did wrap before the restore
  // is checked.
  EXPECT_EQ(s.grid.At(4, 1).ch, ' ');
  RestoreRegion(s, 3, 78, 2, 5, buffer);
  EXPECT_TRUE(Changed(before).empty());
}

TEST_F(DrawingTest, EmptyRectanglesChangeNothing) {
  struct Case {
    int rows, columns;
  };
  const std::vector<Case> cases = {{0, 10}, {10, 0}, {0, 0}, {-1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    FillPattern();
    // An empty text writes nothing but still sets the write position. The empty fill below must
    // leave it at row 2, column 2, although a fill normally moves it.
    WriteAt(s, 2, 2, kKeepAttr, "");
    const TextGrid before = s.grid;
    FillRegion(s, 5, 5, c.rows, c.columns, 0x70, '#');
    EXPECT_TRUE(Changed(before).empty());
    EXPECT_EQ(WriteRow(s), 2);
    EXPECT_EQ(WriteColumn(s), 2);

    // Starts with three cells, so that saving an empty rectangle has to clear the buffer and not
    // just leave it alone.
    RegionBuffer buffer(3, Cell{'z', 0x4E});
    SaveRegion(s, 5, 5, c.rows, c.columns, buffer);
    EXPECT_TRUE(buffer.empty());
    // Holds cells that differ from the pattern, so restoring even one of them would show.
    RegionBuffer full(100, Cell{'z', 0x4E});
    RestoreRegion(s, 5, 5, c.rows, c.columns, full);
    DropShadow(s, 5, 5, c.rows, c.columns);
    ScrollRegionUp(s, 5, 5, c.rows, c.columns, 0x70);
    ScrollRegionDown(s, 5, 5, c.rows, c.columns, 0x70);
    EXPECT_TRUE(Changed(before).empty());
  }
}

TEST_F(DrawingTest, ScrollingMovesTheRectangleByOneRowAndBlanksTheFreedRow) {
  struct Case {
    bool up;
    std::vector<std::string> rows;  // rows 10-13, columns 5-8 afterwards
  };
  // Scrolling up loses the row of "a" and frees row 13; scrolling down loses the row of "d" and
  // frees row 10.
  const std::vector<Case> cases = {
      {true, {"bbbb", "cccc", "dddd", "    "}},
      {false, {"    ", "aaaa", "bbbb", "cccc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up ? "up" : "down");
    FillPattern();
    for (int r = 0; r < 4; ++r) FillRegion(s, 10 + r, 5, 1, 4, 0x31, static_cast<uint8_t>('a' + r));
    const TextGrid before = s.grid;
    if (c.up) {
      ScrollRegionUp(s, 10, 5, 4, 4, 0x5E);
    } else {
      ScrollRegionDown(s, 10, 5, 4, 4, 0x5E);
    }
    for (int r = 0; r < 4; ++r) EXPECT_EQ(RowText(s, 10 + r, 5, 4), c.rows[r]) << "row " << 10 + r;
    const int freed = c.up ? 13 : 10;
    for (int col = 5; col <= 8; ++col) EXPECT_EQ(s.grid.At(freed, col).attr, 0x5E);
    // The pattern around the rectangle must survive; only rows 10 to 13 and columns 5 to 8 may
    // differ.
    for (const auto& [row, column] : Changed(before)) {
      EXPECT_TRUE(row >= 10 && row <= 13 && column >= 5 && column <= 8) << row << "," << column;
    }
  }
}

TEST_F(DrawingTest, MarkWindowWritesCharacter240InTheFieldPair) {
  // SetUp has run only StartScreenLibrary; this adds the screen's own start before the attribute
  // is checked. 0x1B is foreground 11 on background 1.
  StartScreen(s);
  MarkWindow(s, 7, 20);
  EXPECT_EQ(s.grid.At(7, 20), (Cell{240, 0x1B}));
}

}  // namespace
}  // namespace bv
