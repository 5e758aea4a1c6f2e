// The console of one run of a program: a terminal, whose screen and keyboard go through
// curses, or for a run without one (a script, a pipe, a desktop launcher) the keyboard on
// standard input, with the screen kept in memory. Which one a run has is chosen once, as its
// host is made: the host's waits, its bell and its program starts go through the chosen
// table of operations, and none of them asks again.
#pragma once

#include "host/terminal/dos_key.h"
#include "host/terminal/stdin_keyboard.h"
#include "host/terminal/terminal.h"
#include "host/terminal/text_grid.h"

namespace bv {

// Both consoles' state; a run uses one of them.
struct Console {
  Terminal terminal;
  StdinKeyboard keyboard;
};

struct ConsoleOperations {
  // Brings the terminal up the first time the program needs it (its display, a wait, a
  // program start): what a program does before (finding its home directory, taking its
  // locks) leaves the terminal untouched. A terminal that cannot be driven ends the program
  // as an unusable setting. Without a terminal: nothing.
  void (*use)(Console& console);
  // The key test, the key test with a deadline and the key read, each showing the grid
  // first in a terminal.
  bool (*keyWaiting)(Console& console, const TextGrid* grid);
  bool (*keyWaitingWithin)(Console& console, const TextGrid* grid, int milliseconds);
  DosKey (*readKey)(Console& console, const TextGrid* grid);
  // Shows the grid and waits, keys typed meanwhile kept; without a terminal, sleeps (until
  // the end of input has been answered: see StdinPause).
  void (*pause)(Console& console, const TextGrid* grid, int milliseconds);
  // BEL to the terminal; silent without one.
  void (*bell)(Console& console);
};

// The operations of a run in a terminal, or of one without a terminal.
const ConsoleOperations& ConsoleOperationsFor(bool inTerminal);

}  // namespace bv
