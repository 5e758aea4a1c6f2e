// The keyboard of the DOS machine on a Linux terminal. The bytes the terminal sends are read
// directly (raw mode, no curses keypad) and decoded by the key decoder, so every terminal's
// sequences are handled alike. Every wait shows the grid first, and a resize or a continue
// after Ctrl-Z wakes it to draw the grid again; the end of the terminal ends the program as
// a hang-up does.
#pragma once

#include "host/terminal/dos_key.h"
#include "host/terminal/terminal.h"
#include "host/terminal/text_grid.h"

namespace bv {

// Puts the keyboard in the program's modes once curses has started: raw bytes, no echo, the
// short escape delay; Ctrl-Z stops the program, Ctrl-C and Ctrl-\ are keys.
void TakeKeyboard(Terminal& t);

// True when a key is waiting; waits up to about 50 ms for one, never spins. The key found
// is kept for the next TerminalReadKey.
bool TerminalKeyWaiting(Terminal& t, const TextGrid* grid);

// The same with a deadline: waits up to `milliseconds` for a key. 0 looks without waiting,
// and so without showing the grid.
bool TerminalKeyWaitingWithin(Terminal& t, const TextGrid* grid, int milliseconds);

// The next key; blocks until one comes.
DosKey TerminalReadKey(Terminal& t, const TextGrid* grid);

// Shows the grid, then sleeps. Keys typed meanwhile stay for later reads.
void TerminalPause(Terminal& t, const TextGrid* grid, int milliseconds);

// While the terminal is smaller than 80 x 25: shows the request to enlarge it and waits
// until it is large enough. Keys typed meanwhile are not taken; Ctrl-C ends the program.
void WaitUntilLargeEnough(Terminal& t);

}  // namespace bv
