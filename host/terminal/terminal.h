// The terminal a program is shown on and reads its keys from, through ncursesw: what it can
// do, its size, what it shows now and the keys read from it and not yet taken. One record for
// the parts of the terminal backend: its start and end (terminal_backend.h), its drawing
// (terminal_drawing.h) and its keys (terminal_keys.h).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "host/terminal/dos_key.h"
#include "host/terminal/text_grid.h"

namespace bv {

struct Terminal {
  bool active = false;         // curses mode is on (not between SuspendTerminal and Resume)
  bool started = false;        // StartTerminal succeeded and EndTerminal has not run
  bool colour = false;         // the colour display: 8 colours or more and NO_COLOR not set
  bool brightColours = false;  // 16 colours: bright foregrounds without bold
  bool utf8 = true;            // the locale's character set is UTF-8
  int rows = 0, columns = 0;   // the terminal's size
  bool tooSmall = false;       // smaller than 80 x 25: the request to enlarge it is shown

  // What the terminal shows now, to send only what changed.
  std::array<Cell, kScreenCells> shown{};
  bool shownValid = false;
  int shownCursorRow = 0, shownCursorColumn = 0, shownVisibility = -1;

  const TextGrid* grid = nullptr;  // the grid last shown, redrawn after a resize

  std::string clearRow;  // the terminal's string that clears the rest of a row, once ended

  std::string input;              // bytes read from the keyboard, not yet decoded
  std::optional<DosKey> waiting;  // a key found by a key test, kept for the next read
};

}  // namespace bv
