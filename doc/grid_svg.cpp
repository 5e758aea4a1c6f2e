#include "doc/grid_svg.h"

#include <cstdio>

#include "host/codepage/cp437.h"

namespace bv {

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kBaseline = 14;

const char* const kPalette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                  "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                  "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Palette indexes; bit 7 (blink) is not a colour.
int Background(uint8_t attr) { return (attr >> 4) & 0x07; }
int Foreground(uint8_t attr) { return attr & 0x0F; }

// The character as SVG text: XML's own characters escaped; a blank stays a blank.
std::string Glyph(uint8_t ch) {
  switch (ch) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case 0:
      return " ";
    default:
      return Cp437ToUtf8(ch);
  }
}

// Calls draw(row, first, last, colour) for each run of cells of one colour on each row, the
// colour read from a cell's attribute by colourOf.
template <typename Draw>
void ForEachRun(const TextGrid& grid, int (*colourOf)(uint8_t), Draw draw) {
  for (int row = 1; row <= kScreenRows; ++row) {
    int column = 1;
    while (column <= kScreenColumns) {
      const int colour = colourOf(grid.At(row, column).attr);
      int end = column;
      while (end + 1 <= kScreenColumns && colourOf(grid.At(row, end + 1).attr) == colour) ++end;
      draw(row, column, end, colour);
      column = end + 1;
    }
  }
}

}  // namespace

std::string SvgOfGrid(const TextGrid& grid) {
  const int width = kScreenColumns * kCellWidth;
  const int height = kScreenRows * kCellHeight;
  std::string svg;
  char buffer[256];
  std::snprintf(buffer, sizeof buffer,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" xml:space=\"preserve\" width=\"%d\" "
                "height=\"%d\" viewBox=\"0 0 %d %d\">\n",
                width, height, width, height);
  svg += buffer;
  svg +=
      "<style>text{font-family:'DejaVu Sans Mono',Consolas,'Courier New',monospace;"
      "font-size:15px;white-space:pre}</style>\n";

  // Backgrounds: one rectangle for each run of cells of one colour on a row.
  ForEachRun(grid, Background, [&](int row, int column, int end, int colour) {
    std::snprintf(buffer, sizeof buffer,
                  "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
                  (column - 1) * kCellWidth, (row - 1) * kCellHeight,
                  (end - column + 1) * kCellWidth, kCellHeight, kPalette[colour]);
    svg += buffer;
  });

  // Characters: one text element for each run of one colour, every character at its cell.
  ForEachRun(grid, Foreground, [&](int row, int column, int end, int colour) {
    std::string positions, text;
    bool blank = true;
    for (int c = column; c <= end; ++c) {
      const uint8_t ch = grid.At(row, c).ch;
      if (ch != ' ' && ch != 0) blank = false;
      if (!positions.empty()) positions += ' ';
      positions += std::to_string((c - 1) * kCellWidth);
      text += Glyph(ch);
    }
    if (blank) return;
    std::snprintf(buffer, sizeof buffer, "<text y=\"%d\" fill=\"%s\" x=\"",
                  (row - 1) * kCellHeight + kBaseline, kPalette[colour]);
    svg += buffer + positions + "\">" + text + "</text>\n";
  });

  if (!grid.cursor.Hidden()) {
    const Cell& under = grid.At(grid.cursorRow, grid.cursorColumn);
    std::snprintf(buffer, sizeof buffer,
                  "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"2\" fill=\"%s\"/>\n",
                  (grid.cursorColumn - 1) * kCellWidth, grid.cursorRow * kCellHeight - 3,
                  kCellWidth, kPalette[Foreground(under.attr)]);
    svg += buffer;
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace bv
