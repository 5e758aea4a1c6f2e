/*
 * Draws text, fills, shadows and scrolls into the Screen's grid of cells, and saves and restores
 * rectangles of it. Rows and columns count from 1 and become one running index, so text that
 * passes column 80 goes on in the next row. WriteAt and FillRegion also leave a write position
 * behind their last cell, from which WriteNext continues; the other drawing primitives leave it
 * alone.
 */
#include <algorithm>

#include "screen/screen.h"

namespace bv {

namespace {

// Cells are addressed as video memory is: (row - 1) x 80 + (column - 1), with no clipping at
// the right edge. What falls outside the 2000 cells is dropped rather than written past the
// end of the screen.
int64_t CellIndex(int row, int column) {
  // Row 15, column 50 gives 14 x 80 + 49 = 1169. The operands are widened first so that extreme
  // rows and columns cannot overflow an int.
  return (static_cast<int64_t>(row) - 1) * kScreenColumns + (static_cast<int64_t>(column) - 1);
}

bool OnScreen(int64_t index) { return index >= 0 && index < kScreenCells; }

// Bit 15 of an attribute argument means "characters only".
bool KeepsAttr(int attr) { return (attr & 0x8000) != 0; }

void Put(TextGrid& grid, int64_t index, int attr, uint8_t ch) {
  if (!OnScreen(index)) return;
  Cell& cell = grid.cells[index];
  cell.ch = ch;
  if (!KeepsAttr(attr)) cell.attr = static_cast<uint8_t>(attr & 0xFF);
}

// An off-screen source reads as a default cell, so scrolling a rectangle that hangs over the edge
// needs no special case.
Cell Get(const TextGrid& grid, int64_t index) {
  return OnScreen(index) ? grid.cells[index] : Cell{};
}

void SetWritePosition(Screen& s, int64_t index) {
  // Floor division, so that a position before the first cell still names a row and column.
  int64_t row =
      index >= 0 ? index / kScreenColumns : -((-index + kScreenColumns - 1) / kScreenColumns);
  // Index -1 gives row -1 and column 79 here, stored as row 0, column 80: the cell just before row
  // 1, column 1. Plain division would give row 0 and a negative column.
  int64_t column = index - row * kScreenColumns;
  s.writeRow = static_cast<int>(row + 1);
  s.writeColumn = static_cast<int>(column + 1);
}

int64_t WriteFrom(Screen& s, int64_t start, int attr, const std::string& text) {
  int64_t index = start;
  for (char c : text) {
    if (index >= kScreenCells) break;
    Put(s.grid, index++, attr, static_cast<uint8_t>(c));
  }
  // The whole length counts even when the loop stopped at the end of the screen, so the write
  // position lies where the full text would have ended.
  return start + static_cast<int64_t>(text.size());
}

// Visits the cells of a rectangle row by row, only those on screen, and stops once the
// rectangle has run past the last cell (so an absurd rectangle costs at most the screen).
template <typename Visit>
void ForEachCell(int row, int column, int rows, int columns, Visit visit) {
  if (rows <= 0 || columns <= 0) return;
  for (int r = 0; r < rows; ++r) {
    int64_t base = CellIndex(row + r, column);
    if (base >= kScreenCells) break;
    if (base + columns <= 0) continue;
    // When a row starts before the first cell, its off-screen part is skipped; a base of -3 starts
    // at the fourth cell.
    int64_t first = std::max<int64_t>(0, -base);
    for (int64_t c = first; c < columns && base + c < kScreenCells; ++c) {
      // The first number is the place within the rectangle, counted with its off-screen cells, so
      // a saved buffer keeps the same layout wherever the rectangle lies.
      visit(static_cast<int64_t>(r) * columns + c, base + c);
    }
  }
}

}  // namespace

void PutCell(Screen& s, int row, int column, int attr, uint8_t ch) {
  Put(s.grid, CellIndex(row, column), attr, ch);
}

void WriteAt(Screen& s, int row, int column, int attr, const std::string& text) {
  SetWritePosition(s, WriteFrom(s, CellIndex(row, column), attr, text));
}

void WriteCentred(Screen& s, int row, int left, int right, int attr, const std::string& text) {
  int n = static_cast<int>(text.size());
  // Between columns 10 and 69, a text of 10 characters starts at (10 + 69 + 1 - 10) / 2 = 35, with
  // 25 blanks on each side. With 11 characters it starts at 34, and the odd blank falls on the
  // right.
  WriteAt(s, row, (left + right + 1 - n) / 2, attr, text);
}

void WriteNext(Screen& s, int attr, const std::string& text) {
  WriteAt(s, s.writeRow, s.writeColumn, attr, text);
}

void WriteAtColours(Screen& s, int column, int row, const std::string& text, int foreground,
                    int background) {
  // Unlike WriteAt, this refuses a start outside the screen altogether, even if later characters
  // would reach it.
  if (text.empty() || column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) {
    return;
  }
  // Foreground 11 on background 1 packs to 27. The mask also clears bit 15, so the colours are
  // always written.
  WriteFrom(s, CellIndex(row, column), (foreground + 16 * background) & 0xFF, text);
}

void FillRegion(Screen& s, int row, int column, int rows, int columns, int attr, uint8_t ch) {
  if (rows <= 0 || columns <= 0) return;
  ForEachCell(row, column, rows, columns,
              [&](int64_t, int64_t index) { Put(s.grid, index, attr, ch); });
  // The position follows the bottom right cell; a fill ending in column 80 leaves it at column 1
  // of the next row.
  SetWritePosition(s, CellIndex(row + rows - 1, column + columns - 1) + 1);
}

void SaveRegion(const Screen& s, int row, int column, int rows, int columns, RegionBuffer& buffer) {
  if (rows <= 0 || columns <= 0) {
    buffer.clear();
    return;
  }
  // The buffer gets its full size at once, and places off the screen keep a default cell.
  buffer.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), Cell{});
  ForEachCell(row, column, rows, columns,
              [&](int64_t at, int64_t index) { buffer[at] = s.grid.cells[index]; });
}

void RestoreRegion(Screen& s, int row, int column, int rows, int columns,
                   const RegionBuffer& buffer) {
  // A buffer saved for a smaller rectangle gives back only what it holds.
  ForEachCell(row, column, rows, columns, [&](int64_t at, int64_t index) {
    if (at < static_cast<int64_t>(buffer.size())) s.grid.cells[index] = buffer[at];
  });
}

// Only attributes change, so the covered text shows through in dark grey. The shadow starts one
// row down and one column in, which leaves the top right and bottom left corners as they were.
void DropShadow(Screen& s, int row, int column, int rows, int columns) {
  if (rows <= 0 || columns <= 0) return;
  const int lastRow = row + rows - 1;
  const int lastColumn = column + columns - 1;
  for (int r = row + 1; r <= lastRow; ++r) {
    int64_t index = CellIndex(r, lastColumn);
    if (OnScreen(index)) s.grid.cells[index].attr = 0x08;
  }
  for (int c = column + 1; c <= lastColumn; ++c) {
    int64_t index = CellIndex(lastRow, c);
    if (OnScreen(index)) s.grid.cells[index].attr = 0x08;
  }
}

void MarkWindow(Screen& s, int row, int column) {
  Put(s.grid, CellIndex(row, column), Pair(s, 7), 240);
}

void ScrollRegionUp(Screen& s, int row, int column, int rows, int columns, int attr) {
  if (rows <= 0 || columns <= 0) return;
  // Working from the top down, each row is read before it is overwritten. With a single row
  // nothing is copied and the row is just blanked.
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      int64_t to = CellIndex(row + r, column + c);
      if (OnScreen(to)) s.grid.cells[to] = Get(s.grid, CellIndex(row + r + 1, column + c));
    }
  }
  for (int c = 0; c < columns; ++c) Put(s.grid, CellIndex(row + rows - 1, column + c), attr, ' ');
}

void ScrollRegionDown(Screen& s, int row, int column, int rows, int columns, int attr) {
  if (rows <= 0 || columns <= 0) return;
  // The copy runs from the bottom up; from the top down, the first row would be repeated through
  // the whole region.
  for (int r = rows - 1; r > 0; --r) {
    for (int c = 0; c < columns; ++c) {
      int64_t to = CellIndex(row + r, column + c);
      if (OnScreen(to)) s.grid.cells[to] = Get(s.grid, CellIndex(row + r - 1, column + c));
    }
  }
  for (int c = 0; c < columns; ++c) Put(s.grid, CellIndex(row, column + c), attr, ' ');
}

int WriteRow(const Screen& s) { return s.writeRow; }
int WriteColumn(const Screen& s) { return s.writeColumn; }

std::string RowText(const Screen& s, int row, int column, int length) {
  std::string text;
  int64_t start = CellIndex(row, column);
  for (int64_t i = 0; i < length; ++i) {
    int64_t index = start + i;
    if (index >= kScreenCells) break;
    // Cells before the screen are skipped and those after it end the loop, so the result can be
    // shorter than length.
    if (OnScreen(index)) text += static_cast<char>(s.grid.cells[index].ch);
  }
  return text;
}

}  // namespace bv
