// A picture of the DOS text screen as SVG: each cell's character drawn in its colours, from
// the screen grid itself, so the README's pictures show what the program shows.
#pragma once

#include <string>

#include "host/terminal/text_grid.h"

namespace bv {

// The grid as an SVG image of 80 x 25 cells of 9 x 18 pixels: backgrounds as rectangles in
// the 16 colours of the PC's colour adapter (bit 7 of an attribute is blink and shown as a
// steady colour), characters as text placed cell by cell, and the cursor as an underline
// when it is visible.
std::string SvgOfGrid(const TextGrid& grid);

}  // namespace bv
