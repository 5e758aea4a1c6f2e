/*
 * Turns the screen grid into text lines, cutting trailing blanks, skipping blank rows and mapping
 * the other characters from code page 437.
 */
#include "host/terminal/plain_screen.h"

#include "host/codepage/cp437.h"

namespace bv {

namespace {

// Characters 0, 32 and 255 all show as blanks.
bool Blank(uint8_t ch) { return ch == 0 || ch == ' ' || ch == 0xFF; }

}  // namespace

std::vector<std::string> PlainRows(const TextGrid& grid, bool utf8) {
  std::vector<std::string> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    // Ends on the last visible column, or on 0 when the whole row is blank.
    int last = kScreenColumns;
    while (last >= 1 && Blank(grid.At(row, last).ch)) --last;
    if (last == 0) continue;
    std::string text;
    for (int column = 1; column <= last; ++column) {
      const uint8_t ch = grid.At(row, column).ch;
      if (Blank(ch)) {
        text += ' ';
      } else if (utf8) {
        text += Cp437ToUtf8(ch);
      } else {
        text += Cp437ToAscii(ch);
      }
    }
    rows.push_back(text);
  }
  return rows;
}

}  // namespace bv
