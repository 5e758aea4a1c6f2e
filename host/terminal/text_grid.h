// The text screen as the DOS machine shows it: 25 rows of 80 cells, each a code page 437
// character and an attribute, and the hardware cursor. The screen library draws into it; the
// terminal backend shows it.
#pragma once

#include <array>
#include <cstdint>

namespace bv {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenRows * kScreenColumns;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// A cursor shape as the BIOS keeps it: start scan line (bits 0-4, with bits 5 and 6 the
// visibility bits: bit 5 set hides the cursor) and end scan line.
struct CursorShape {
  uint8_t start = 6;
  uint8_t end = 7;
  uint16_t Value() const { return static_cast<uint16_t>(start << 8 | end); }
  bool Hidden() const { return (start & 0x20) != 0; }
  bool operator==(const CursorShape&) const = default;
};

struct TextGrid {
  std::array<Cell, kScreenCells> cells{};
  int cursorRow = 1;  // 1-based
  int cursorColumn = 1;
  CursorShape cursor;

  Cell& At(int row, int column) { return cells[(row - 1) * kScreenColumns + (column - 1)]; }
  const Cell& At(int row, int column) const {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
};

}  // namespace bv
