// The text screen as plain lines, for a program that ran without a terminal: what its last
// screen showed, written where a log or a script can read it, with no escape sequences.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/text_grid.h"

namespace bv {

// The rows of the grid that show anything, in order, each without the blanks at its end;
// characters as UTF-8, or as plain ASCII stand-ins when `utf8` is false.
std::vector<std::string> PlainRows(const TextGrid& grid, bool utf8);

}  // namespace bv
