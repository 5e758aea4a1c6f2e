// The text screen and keyboard of the DOS machine on a Linux terminal, through ncursesw: its
// start, its handing over to a child program and back, and its end. The drawing is in
// terminal_drawing.h, the keys in terminal_keys.h, the signals in terminal_signals.h.
//
// The screen is shown whenever the program waits (a key read, a key test, a pause), on the
// terminal's normal screen, so the last screen of a program stays in the terminal after it
// ends, with the cursor where the program put it.
//
// The terminal is restored on every end: EndTerminal for the orderly ones, and handlers of
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGABRT that put the terminal modes back before the
// process dies. Ctrl-Z restores it before the process stops. What the shell writes after a signal
// or a stop starts below the screen's last row.
#pragma once

#include "host/terminal/terminal.h"
#include "host/terminal/text_grid.h"

namespace bv {

// Brings the terminal up: locale, curses on the normal screen, raw keyboard, colours, the
// signal handlers. False (with a message on standard error) when the terminal cannot be
// driven, for example when TERM names no known terminal.
bool StartTerminal(Terminal& t);

// Shows the grid (the changed cells, the cursor position and shape) and refreshes; when
// neither a cell nor the cursor changed, curses is left alone. A terminal smaller than
// 80 x 25 gets a one-line request to enlarge it, and this waits until it is large enough.
void ShowGrid(Terminal& t, const TextGrid* grid);

void TerminalBell(Terminal& t);

// Hands the terminal to a child program and takes it back. Suspending shows the grid first,
// then puts the terminal in its shell modes (curses off) with the cursor where the grid has
// it; resuming sets the curses modes again and redraws everything.
void SuspendTerminal(Terminal& t, const TextGrid* grid);
void ResumeTerminal(Terminal& t, const TextGrid* grid);

// What follows the program's last screen in the terminal: after an orderly end the shell's
// prompt, on the cursor's row as on DOS; after a restart, a run-time error report or a
// signal, lines that start below the screen's last row, so that the whole screen stays
// readable above them.
enum class ScreenEnd { kPromptOnCursorRow, kLinesBelow };

// Shows the final grid, leaves curses mode with the cursor where `end` wants what follows and
// the terminal modes as they were before StartTerminal. Safe to call twice.
void EndTerminal(Terminal& t, const TextGrid* grid, ScreenEnd end);

}  // namespace bv
