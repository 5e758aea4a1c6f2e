// How the DOS machine's text screen is drawn on the terminal through curses. The 80 x 25
// grid is copied cell by cell, only the cells that changed since the last time; CP437 is
// drawn through the Unicode table (the terminal's alternate character set and plain ASCII
// stand-ins in a locale that is not UTF-8); DOS colours become curses colours, or video
// attributes on a monochrome terminal. The terminal's normal screen is used, never the
// alternate one, so the last screen of a program stays in the terminal after it ends.
#pragma once

#include <cstdint>

#include "host/terminal/terminal.h"
#include "host/terminal/text_grid.h"

namespace bv {

// Chooses the colour display (8 colours or more and NO_COLOR not set; 16 for bright
// foregrounds without bold) and declares the colour pairs the cells are drawn in.
void StartColours(Terminal& t);

// Brings curses' idea of the size up to date with the terminal's, and says whether it is too
// small for the grid.
void CheckSize(Terminal& t);

// Curses switches to the terminal's alternate screen when it starts and whenever it takes
// the terminal back; this undoes the switch, and the next drawing draws everything anew on
// the normal screen.
void LeaveAlternateScreen(Terminal& t);

// After a stop the terminal holds the shell's lines and curses' idea of it is stale: the
// next drawing draws everything anew, once the process was continued.
void RedrawIfContinued(Terminal& t);

// The one-line request to enlarge a terminal smaller than 80 x 25, in place of the grid.
void DrawEnlargeRequest(Terminal& t);

// Draws the grid: the cells that changed, the cursor position and shape, and refreshes; when
// neither a cell nor the cursor changed, curses is left alone. No grid: the screen is blank.
void DrawGrid(Terminal& t, const TextGrid* grid);

// Leaving curses mode puts the cursor at the bottom left; the program put it elsewhere, and
// what is written next (a child program's output, the shell prompt) belongs there.
void PutCursorWhereTheProgramDid(const TextGrid* grid);

// Where the grid's cursor is shown: its row and column, kept on the screen.
int ShownRow(const TextGrid& grid);
int ShownColumn(const TextGrid& grid);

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
