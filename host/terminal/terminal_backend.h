// The text screen and keyboard of the DOS machine on a Linux terminal, through ncursesw.
//
// The screen: the 80 x 25 grid is copied to the terminal cell by cell, only the cells that
// changed since the last time, whenever the program waits (a key read, a key test, a pause);
// CP437 is drawn through the Unicode table (plain ASCII stand-ins in a locale that is not
// UTF-8); DOS colours become curses colours, or video attributes on a monochrome terminal.
// The terminal's normal screen is used, never the alternate one, so the last screen of a
// program stays in the terminal after it ends, with the cursor where the program put it.
//
// The keyboard: the bytes the terminal sends are read directly (raw mode, no curses keypad)
// and decoded by the key decoder, so every terminal's sequences are handled alike.
//
// The terminal is restored on every end: EndTerminal for the orderly ones, and handlers of
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGABRT that put the terminal modes back before the
// process dies. Ctrl-Z restores it before the process stops. What the shell writes after a signal
// or a stop starts below the screen's last row.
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

// Brings the terminal up: locale, curses on the normal screen, raw keyboard, colours, the
// signal handlers. False (with a message on standard error) when the terminal cannot be
// driven, for example when TERM names no known terminal.
bool StartTerminal(Terminal& t);

// Shows the grid (the changed cells, the cursor position and shape) and refreshes; when
// neither a cell nor the cursor changed, curses is left alone. A terminal smaller than
// 80 x 25 gets a one-line request to enlarge it, and this waits until it is large enough.
void ShowGrid(Terminal& t, const TextGrid* grid);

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

// The cursor shape as the terminal shows it: 0 hidden, 1 normal (underline), 2 block.
int CursorVisibility(const CursorShape& shape);

// How a cell attribute looks on the terminal. Colours are curses colour numbers (DOS 1 blue
// is curses blue, 4 red is curses red, 6 brown is yellow); a bright foreground on an
// 8-colour terminal is the base colour in bold; bit 7 blinks. On a monochrome terminal a
// background is reverse video, a bright foreground bold, foreground 1 on black underlined
// (as on the MDA), and black on black blank.
struct CellLook {
  short foreground = 7, background = 0;
  bool bold = false, blink = false, reverse = false, underline = false, blank = false;
  bool operator==(const CellLook&) const = default;
};
CellLook LookOf(uint8_t attr, bool colour, bool brightColours);

}  // namespace bv
