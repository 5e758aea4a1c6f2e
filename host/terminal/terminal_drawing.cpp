#include "host/terminal/terminal_drawing.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/codepage/cp437.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminfo_string.h"

namespace bv {

namespace {

// DOS colour 0-7 to the curses colour of the same name.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Colour pairs: with 16 colours one pair for each of 16 foregrounds on 8 backgrounds
// (1-128); with 8 colours the 64 pairs of 8 on 8, numbered so that light grey on black is
// pair 0, which the terminal draws in its own default colours.
short PairFor(const CellLook& look, bool brightColours) {
  if (brightColours) return static_cast<short>(1 + look.background * 16 + look.foreground);
  return static_cast<short>(look.background * 8 + (7 - look.foreground));
}

void InitPairs(const Terminal& t) {
  for (short bg = 0; bg < 8; ++bg) {
    for (short fg = 0; fg < (t.brightColours ? 16 : 8); ++fg) {
      CellLook look;
      look.foreground = fg;
      look.background = bg;
      short pair = PairFor(look, t.brightColours);
      if (pair != 0) init_pair(pair, fg, bg);
    }
  }
}

// The half blocks the screens draw shadows with (under and beside a button). The alternate
// character set has no half block, and its full-block stand-in is "#": without Unicode a
// shadow is a blank in its own attribute instead, as on the monochrome screen.
bool IsShadowBlock(uint8_t ch) { return ch == 0xDC || ch == 0xDF; }

void DrawCell(const Terminal& t, int index, const Cell& cell) {
  CellLook look = LookOf(cell.attr, t.colour, t.brightColours);
  wchar_t text[2] = {0, 0};
  attr_t attrs = A_NORMAL;
  if (look.blank || (!t.utf8 && IsShadowBlock(cell.ch))) {
    text[0] = L' ';
  } else if (t.utf8) {
    text[0] = static_cast<wchar_t>(Cp437ToUnicode(cell.ch));
  } else if (char acs = Cp437ToAcs(cell.ch)) {
    // Lines, shades, blocks and arrows through the terminal's alternate character set; the
    // library's table holds a plain stand-in where the terminal has no such character.
    chtype drawn = NCURSES_ACS(acs);
    text[0] = static_cast<wchar_t>(drawn & A_CHARTEXT);
    attrs |= drawn & A_ALTCHARSET;
  } else {
    text[0] = static_cast<wchar_t>(Cp437ToAscii(cell.ch));
  }
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  if (look.reverse) attrs |= A_REVERSE;
  if (look.underline) attrs |= A_UNDERLINE;
  cchar_t cc;
  setcchar(&cc, text, attrs, t.colour ? PairFor(look, t.brightColours) : 0, nullptr);
  // The bottom right cell answers ERR (the cursor cannot move past it) but is drawn.
  mvadd_wch(index / kScreenColumns, index % kScreenColumns, &cc);
}

// True when the terminal already shows the grid: every cell, the cursor and its shape.
bool AlreadyShown(const Terminal& t, const TextGrid& grid) {
  if (!t.shownValid) return false;
  return ShownRow(grid) == t.shownCursorRow && ShownColumn(grid) == t.shownCursorColumn &&
         CursorVisibility(grid.cursor) == t.shownVisibility &&
         std::equal(t.shown.begin(), t.shown.end(), grid.cells.begin());
}

}  // namespace

void StartColours(Terminal& t) {
  const char* noColour = getenv("NO_COLOR");
  t.colour = false;
  t.brightColours = false;
  if (!has_colors() || (noColour != nullptr && noColour[0] != '\0')) return;
  start_color();
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    t.colour = true;
    t.brightColours = true;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    t.colour = true;
  }
  if (t.colour) {
    // Pair 0 is the terminal's own default colours. Declaring them also keeps curses from
    // blanking the bottom row as it ends, which would wipe the program's last row.
    use_default_colors();
    InitPairs(t);
  }
}

void CheckSize(Terminal& t) {
  struct winsize ws;
  int rows = LINES, columns = COLS;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  } else {
    // No size to be had (the output is no terminal): nobody could enlarge it, so the grid
    // is drawn as if it fitted.
    if (rows < kScreenRows) rows = kScreenRows;
    if (columns < kScreenColumns) columns = kScreenColumns;
  }
  if (rows != LINES || columns != COLS) {
    resize_term(rows, columns);
    t.shownValid = false;
  }
  t.rows = LINES;
  t.columns = COLS;
  t.tooSmall = t.rows < kScreenRows || t.columns < kScreenColumns;
}

// This system draws on the normal screen, so that the last screen of a program is still
// there when it has ended (the switch back at the end would otherwise show what the terminal
// held before). The switch is flushed out first, then undone at once.
void LeaveAlternateScreen(Terminal& t) {
  const char* normal = tigetstr("rmcup");
  if (!HasCapability(normal)) return;
  refresh();
  SendCapability(normal);
  clearok(curscr, TRUE);
  t.shownValid = false;
}

// The cursor was made visible behind curses' back, so it is told so.
void RedrawIfContinued(Terminal& t) {
  if (!TakeContinued()) return;
  curs_set(1);
  clearok(curscr, TRUE);
  t.shownValid = false;
}

void DrawEnlargeRequest(Terminal& t) {
  char text[160];
  snprintf(text, sizeof text,
           "Please enlarge the terminal to %d x %d (now %d x %d), or press Ctrl-C to leave.",
           kScreenColumns, kScreenRows, t.columns, t.rows);
  attrset(A_NORMAL);
  erase();
  mvaddstr(0, 0, text);  // runs on at the next row in a terminal narrower than the text
  refresh();
  t.shownValid = false;
  NoteNoScreenShown();
}

void DrawGrid(Terminal& t, const TextGrid* grid) {
  // Every wait shows the grid; a wait that follows another with nothing drawn in between
  // costs no curses refresh.
  if (grid != nullptr && AlreadyShown(t, *grid)) return;
  if (!t.shownValid) {
    erase();
    clearok(curscr, TRUE);
  }
  if (grid == nullptr) {
    refresh();
    t.shownValid = false;
    return;
  }
  for (int i = 0; i < kScreenCells; ++i) {
    const Cell& cell = grid->cells[i];
    if (t.shownValid && t.shown[i] == cell) continue;
    DrawCell(t, i, cell);
    t.shown[i] = cell;
  }
  const int row = ShownRow(*grid), column = ShownColumn(*grid);
  move(row - 1, column - 1);
  int visibility = CursorVisibility(grid->cursor);
  if (!t.shownValid || visibility != t.shownVisibility) {
    curs_set(visibility);
    t.shownVisibility = visibility;
  }
  t.shownCursorRow = row;
  t.shownCursorColumn = column;
  NoteCursorShown(row);
  refresh();
  t.shownValid = true;
}

void PutCursorWhereTheProgramDid(const TextGrid* grid) {
  if (grid == nullptr) return;
  char* cup = tigetstr("cup");
  if (!HasCapability(cup)) return;
  const int row = ShownRow(*grid), column = ShownColumn(*grid);
  // Written directly: curses' own output buffer is not flushed any more.
  SendCapability(tiparm(cup, row - 1, column - 1));
}

int ShownRow(const TextGrid& grid) { return std::clamp(grid.cursorRow, 1, kScreenRows); }
int ShownColumn(const TextGrid& grid) { return std::clamp(grid.cursorColumn, 1, kScreenColumns); }

int CursorVisibility(const CursorShape& shape) {
  if (shape.Hidden()) return 0;
  int start = shape.start & 0x1F, end = shape.end & 0x1F;
  return end - start >= 3 ? 2 : 1;
}

CellLook LookOf(uint8_t attr, bool colour, bool brightColours) {
  CellLook look;
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  look.blink = (attr & 0x80) != 0;
  if (colour) {
    look.background = kCursesColour[bg];
    look.foreground = kCursesColour[fg & 7];
    if (fg & 8) {
      if (brightColours) {
        look.foreground = static_cast<short>(look.foreground + 8);
      } else {
        look.bold = true;
      }
    }
    return look;
  }
  look.bold = (fg & 8) != 0 && (fg & 7) != 0;  // dark grey is plain text, not bold black
  if (bg != 0) {
    look.reverse = true;
  } else if (fg == 0) {
    look.blank = true;
  } else if ((fg & 7) == 1) {
    look.underline = true;
  }
  return look;
}

}  // namespace bv
