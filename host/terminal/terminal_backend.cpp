#include "host/terminal/terminal_backend.h"

#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/codepage/cp437.h"
#include "host/process/monotonic_clock.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminfo_string.h"

namespace bv {

namespace {

// How long the key test waits for a key, and how long the rest of an escape sequence may
// take to arrive before a lone ESC counts as the Esc key.
constexpr int kKeyTestMilliseconds = 50;
constexpr int kEscapeDelayMilliseconds = 25;
// A key wait longer than this is split, its last stretch waited for on its own.
constexpr int kLongWaitMilliseconds = 2000;
constexpr int kLastStretchMilliseconds = 1000;
// While the terminal is too small, how often its size is looked at again in case a resize
// signal was missed.
constexpr int kSizeRecheckMilliseconds = 250;

// A terminfo string as the terminal library sends it, with its padding ("$<5>") worked out
// instead of written out. Fixed room, so that a signal handler can write it.
struct Capability {
  char bytes[48];
  size_t length = 0;
};

// What the signal handlers need. A handler can reach nothing but static data, so this is
// the one piece of file-wide state of the host layer: filled by StartTerminal, cleared by
// EndTerminal, read only by the handlers.
struct SignalState {
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t cursesOn = 0;  // the terminal is in the program's modes, not a child's
  volatile sig_atomic_t resumed = 0;   // continued after a stop: everything is drawn anew
  // Where the grid's cursor was last shown; row 0 while the request to enlarge is shown.
  volatile sig_atomic_t cursorRow = 0, cursorColumn = 1;
  struct termios saved;    // the terminal modes before curses
  struct termios program;  // the program's modes, set again when it is continued
  bool haveSaved = false;
  Capability normalVideo;             // sgr0 and cnorm: normal video, visible cursor
  Capability rowStart[kScreenRows];   // the cursor to column 1 of each row
  Capability clearRow;                // el: clears the rest of the row
  int wakeRead = -1, wakeWrite = -1;  // a resize signal wakes a waiting poll through this
  struct sigaction oldTerm, oldHup, oldInt, oldQuit, oldAbort, oldWinch, oldStop;
};
SignalState gSignals;

// Appends a terminfo string to `into` as tputs sends it.
void Expand(const char* cap, Capability* into) {
  ExpandCapability(cap, into->bytes, sizeof into->bytes, &into->length);
}

void WriteOut(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void WriteOut(const Capability& c) { WriteOut(c.bytes, c.length); }

// Sends a terminfo string to the terminal at once, outside curses' own output (which is
// flushed before, or not in use any more).
void SendCapability(const char* cap) {
  Capability c;
  Expand(cap, &c);
  WriteOut(c);
}

// Leaves the program's screen for the shell's prompt after an orderly end: it follows on a
// clean row, at the start of the cursor's row when the cursor is at its start, else of the
// row below, with the rest of that row cleared. Safe in a signal handler. Row 0: the cursor's
// row is not known; it is the one after curses' own.
void LeaveOnCleanRow(int row, int column) {
  if (row >= 1 && row <= kScreenRows) {
    WriteOut(gSignals.rowStart[row - 1]);
    if (column != 1) WriteOut("\r\n", 2);
  } else {
    WriteOut("\r\n", 2);
  }
  WriteOut(gSignals.clearRow);
}

// Leaves the program's screen for lines that are not the program's own (a report, a restart
// line, the restart program's output, the shell's lines after a signal or a stop): they start
// below the screen's last row, so that a terminal of 25 rows scrolls the whole screen up one
// line for each line written and the last screen stays readable above them. Safe in a signal
// handler. While the request to enlarge the terminal is shown (row 0) no screen is shown:
// they start on the row after curses' own.
void LeaveBelowScreen(int row) {
  if (row >= 1 && row <= kScreenRows) WriteOut(gSignals.rowStart[kScreenRows - 1]);
  WriteOut("\r\n", 2);
  WriteOut(gSignals.clearRow);
}

// Puts the terminal back in the modes it had before the program, in normal video with a
// visible cursor, below the screen. Safe in a signal handler.
void RestoreForSignal() {
  if (gSignals.haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSignals.saved);
  WriteOut(gSignals.normalVideo);
  LeaveBelowScreen(gSignals.cursorRow);
}

void OnEndSignal(int sig) {
  if (gSignals.armed && gSignals.cursesOn) RestoreForSignal();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered, with the default action, once this handler returns
}

// Ctrl-Z: the terminal goes back to the shell's modes with the program's screen left as it
// is and the process stops; when it is continued the program's modes come back and the
// next showing of the grid draws all of it again, on the normal screen (curses' own handler
// would bring the alternate screen back).
void OnStop(int) {
  int saved = errno;
  const bool ours = gSignals.armed && gSignals.cursesOn;
  if (ours) {
    tcgetattr(STDIN_FILENO, &gSignals.program);
    RestoreForSignal();
  }
  struct sigaction stop = {}, mine;
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &mine);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // stops here until continued
  sigaction(SIGTSTP, &mine, nullptr);
  if (ours) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gSignals.program);
    gSignals.resumed = 1;
    if (gSignals.wakeWrite >= 0) {
      ssize_t ignored = write(gSignals.wakeWrite, "c", 1);
      (void)ignored;
    }
  }
  errno = saved;
}

void OnResize(int) {
  int saved = errno;
  if (gSignals.wakeWrite >= 0) {
    ssize_t ignored = write(gSignals.wakeWrite, "w", 1);
    (void)ignored;
  }
  errno = saved;
}

void InstallHandlers() {
  struct sigaction end = {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  sigaction(SIGTERM, &end, &gSignals.oldTerm);
  sigaction(SIGHUP, &end, &gSignals.oldHup);
  sigaction(SIGINT, &end, &gSignals.oldInt);
  sigaction(SIGQUIT, &end, &gSignals.oldQuit);
  sigaction(SIGABRT, &end, &gSignals.oldAbort);
  struct sigaction stop = {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, &gSignals.oldStop);
  struct sigaction winch = {};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;  // file operations go on; poll wakes through the pipe
  sigaction(SIGWINCH, &winch, &gSignals.oldWinch);
}

void RemoveHandlers() {
  sigaction(SIGTERM, &gSignals.oldTerm, nullptr);
  sigaction(SIGHUP, &gSignals.oldHup, nullptr);
  sigaction(SIGINT, &gSignals.oldInt, nullptr);
  sigaction(SIGQUIT, &gSignals.oldQuit, nullptr);
  sigaction(SIGABRT, &gSignals.oldAbort, nullptr);
  sigaction(SIGWINCH, &gSignals.oldWinch, nullptr);
  sigaction(SIGTSTP, &gSignals.oldStop, nullptr);
}

// The strings the handlers write, worked out while the terminal library may still be used.
void PrepareSignalOutput() {
  gSignals.normalVideo.length = 0;
  Expand(tigetstr("sgr0"), &gSignals.normalVideo);
  Expand(tigetstr("cnorm"), &gSignals.normalVideo);
  const char* cup = tigetstr("cup");
  for (int row = 0; row < kScreenRows; ++row) {
    gSignals.rowStart[row].length = 0;
    Expand(HasCapability(cup) ? tiparm(cup, row, 0) : nullptr, &gSignals.rowStart[row]);
  }
  gSignals.clearRow.length = 0;
  Expand(tigetstr("el"), &gSignals.clearRow);
}

void DrainWake() {
  char buffer[64];
  while (read(gSignals.wakeRead, buffer, sizeof buffer) > 0) {
  }
}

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

// Brings curses' idea of the size up to date with the terminal's.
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

// Where the grid's cursor is shown: its row and column, kept on the screen.
int ShownRow(const TextGrid& grid) { return std::clamp(grid.cursorRow, 1, kScreenRows); }
int ShownColumn(const TextGrid& grid) { return std::clamp(grid.cursorColumn, 1, kScreenColumns); }

// Curses switches to the terminal's alternate screen when it starts and whenever it takes
// the terminal back; this system draws on the normal screen, so that the last screen of a
// program is still there when it has ended (the switch back at the end would otherwise show
// what the terminal held before). The switch is flushed out first, then undone at once, and
// the next refresh draws everything anew on the normal screen.
void LeaveAlternateScreen(Terminal& t) {
  const char* normal = tigetstr("rmcup");
  if (!HasCapability(normal)) return;
  refresh();
  SendCapability(normal);
  clearok(curscr, TRUE);
  t.shownValid = false;
}

// Leaving curses mode puts the cursor at the bottom left; the program put it elsewhere, and
// what is written next (a child program's output, the shell prompt) belongs there.
void PutCursorWhereTheProgramDid(const TextGrid* grid) {
  if (grid == nullptr) return;
  char* cup = tigetstr("cup");
  if (!HasCapability(cup)) return;
  const int row = ShownRow(*grid), column = ShownColumn(*grid);
  // Written directly: curses' own output buffer is not flushed any more.
  SendCapability(tiparm(cup, row - 1, column - 1));
}

void EndBySignal(Terminal& t, int sig) {
  EndTerminal(t, t.grid, ScreenEnd::kLinesBelow);
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);  // not reached: the default action of these signals ends the process
}

// Reads what the keyboard has sent into t.input. False when the terminal is gone.
bool ReadInput(Terminal& t) {
  char buffer[256];
  ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    t.input.append(buffer, static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  return false;
}

// Waits until the keyboard or a resize wakes us, at most `milliseconds` (-1: no limit).
// Answers whether the keyboard has bytes; a resize is handled by the caller.
bool WaitForInput(int milliseconds, bool* resized) {
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gSignals.wakeRead, POLLIN, 0}};
  int n = poll(fds, 2, milliseconds);
  if (n <= 0) return false;
  if (fds[1].revents & POLLIN) {
    DrainWake();
    *resized = true;
  }
  return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// After a stop the terminal holds the shell's lines and curses' idea of it is stale: the
// cursor was made visible behind its back, so it is told so, and everything is drawn anew.
void RedrawAfterStop(Terminal& t) {
  gSignals.resumed = 0;
  curs_set(1);
  clearok(curscr, TRUE);
  t.shownValid = false;
}

void WaitUntilLargeEnough(Terminal& t) {
  while (t.tooSmall) {
    if (gSignals.resumed) RedrawAfterStop(t);
    char text[160];
    snprintf(text, sizeof text,
             "Please enlarge the terminal to %d x %d (now %d x %d), or press Ctrl-C to leave.",
             kScreenColumns, kScreenRows, t.columns, t.rows);
    attrset(A_NORMAL);
    erase();
    mvaddstr(0, 0, text);  // runs on at the next row in a terminal narrower than the text
    refresh();
    t.shownValid = false;
    gSignals.cursorRow = 0;
    bool resized = false;
    if (WaitForInput(kSizeRecheckMilliseconds, &resized)) {
      // Keys typed at a screen that is not shown are not taken; only Ctrl-C ends the
      // program, for a user who cannot make the terminal larger.
      if (!ReadInput(t)) EndBySignal(t, SIGHUP);
      bool interrupt = t.input.find('\x03') != std::string::npos;
      t.input.clear();
      if (interrupt) EndBySignal(t, SIGINT);
    }
    CheckSize(t);
  }
}

void DrawCell(const Terminal& t, int index, const Cell& cell) {
  CellLook look = LookOf(cell.attr, t.colour, t.brightColours);
  wchar_t text[2] = {0, 0};
  attr_t attrs = A_NORMAL;
  if (look.blank) {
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

void Draw(Terminal& t, const TextGrid* grid) {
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
  gSignals.cursorRow = row;
  gSignals.cursorColumn = column;
  refresh();
  t.shownValid = true;
}

// The next key within `milliseconds` (-1: wait as long as it takes).
std::optional<DosKey> NextKey(Terminal& t, int milliseconds) {
  if (t.waiting) {
    std::optional<DosKey> key = t.waiting;
    t.waiting.reset();
    return key;
  }
  const int64_t deadline = MonotonicMilliseconds() + milliseconds;
  bool looked = false;  // a deadline already passed still looks at the keyboard once
  for (;;) {
    while (!t.input.empty()) {
      KeyDecoding d = DecodeKey(t.input, false, t.utf8);
      if (d.consumed == 0) {
        // The start of a longer sequence: its rest comes at once if it comes at all.
        bool resized = false;
        bool more = WaitForInput(kEscapeDelayMilliseconds, &resized);
        if (resized) ShowGrid(t, t.grid);
        if (more) {
          if (!ReadInput(t)) EndBySignal(t, SIGHUP);
          continue;
        }
        d = DecodeKey(t.input, true, t.utf8);
      }
      t.input.erase(0, d.consumed);
      if (d.key) return d.key;
    }
    int wait = -1;
    if (milliseconds >= 0) {
      int64_t left = deadline - MonotonicMilliseconds();
      if (left <= 0 && looked) return std::nullopt;
      wait = left > 0 ? static_cast<int>(left) : 0;
      // The kernel lets a poll run over its timeout by up to a thousandth of it (60 ms for the
      // clock's minute, more for a niced process), so a long wait ends a second early and the
      // last second is waited for on its own.
      if (wait > kLongWaitMilliseconds) wait -= kLastStretchMilliseconds;
    }
    looked = true;
    bool resized = false;
    bool readable = WaitForInput(wait, &resized);
    if (resized) ShowGrid(t, t.grid);
    if (readable && !ReadInput(t)) EndBySignal(t, SIGHUP);
  }
}

}  // namespace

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

int CursorVisibility(const CursorShape& shape) {
  if (shape.Hidden()) return 0;
  int start = shape.start & 0x1F, end = shape.end & 0x1F;
  return end - start >= 3 ? 2 : 1;
}

bool StartTerminal(Terminal& t) {
  setlocale(LC_CTYPE, "");
  t.utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  gSignals.haveSaved = tcgetattr(STDIN_FILENO, &gSignals.saved) == 0;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "Cannot set up the terminal: %s\n", strerror(errno));
    return false;
  }
  gSignals.wakeRead = wake[0];
  gSignals.wakeWrite = wake[1];
  // Ours before curses starts, so that curses installs none of its own.
  InstallHandlers();

  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const char* term = getenv("TERM");
    std::fprintf(stderr, "Cannot drive the terminal type \"%s\" (set TERM).\n", term ? term : "");
    RemoveHandlers();
    close(wake[0]);
    close(wake[1]);
    gSignals.wakeRead = gSignals.wakeWrite = -1;
    return false;
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the key decoder reads the terminal's own sequences
  set_escdelay(kEscapeDelayMilliseconds);
  // Ctrl-Z stops the program as it stops every other program in a terminal; Ctrl-C and
  // Ctrl-\ stay keys of the program.
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_lflag |= ISIG;
    modes.c_cc[VINTR] = _POSIX_VDISABLE;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }

  const char* noColour = getenv("NO_COLOR");
  t.colour = false;
  t.brightColours = false;
  if (has_colors() && (noColour == nullptr || noColour[0] == '\0')) {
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
  LeaveAlternateScreen(t);

  PrepareSignalOutput();
  gSignals.cursorRow = 0;
  gSignals.cursorColumn = 1;
  gSignals.cursesOn = 1;
  gSignals.armed = 1;

  t.started = true;
  t.active = true;
  t.shownValid = false;
  t.input.clear();
  t.waiting.reset();
  CheckSize(t);
  return true;
}

void ShowGrid(Terminal& t, const TextGrid* grid) {
  if (!t.active) return;
  t.grid = grid;
  DrainWake();
  if (gSignals.resumed) RedrawAfterStop(t);
  CheckSize(t);
  if (t.tooSmall) WaitUntilLargeEnough(t);
  Draw(t, grid);
}

bool TerminalKeyWaiting(Terminal& t, const TextGrid* grid) {
  return TerminalKeyWaitingWithin(t, grid, kKeyTestMilliseconds);
}

bool TerminalKeyWaitingWithin(Terminal& t, const TextGrid* grid, int milliseconds) {
  if (milliseconds > 0) ShowGrid(t, grid);
  if (!t.waiting) t.waiting = NextKey(t, milliseconds < 0 ? 0 : milliseconds);
  return t.waiting.has_value();
}

DosKey TerminalReadKey(Terminal& t, const TextGrid* grid) {
  ShowGrid(t, grid);
  return *NextKey(t, -1);
}

void TerminalPause(Terminal& t, const TextGrid* grid, int milliseconds) {
  ShowGrid(t, grid);
  const int64_t deadline = MonotonicMilliseconds() + milliseconds;
  for (;;) {
    int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0) return;
    struct pollfd fd = {gSignals.wakeRead, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) > 0) ShowGrid(t, grid);  // a resize
  }
}

void TerminalBell(Terminal&) {
  ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
  (void)ignored;
}

void SuspendTerminal(Terminal& t, const TextGrid* grid) {
  if (!t.active) return;
  // The child finds the screen as the program last drew it, and writes where the program put
  // the cursor (the cache flush puts it on row 5, under its title).
  ShowGrid(t, grid);
  def_prog_mode();
  gSignals.cursesOn = 0;
  endwin();
  t.active = false;
  if (!t.tooSmall) PutCursorWhereTheProgramDid(grid);
}

void ResumeTerminal(Terminal& t, const TextGrid* grid) {
  if (!t.started || t.active) return;
  reset_prog_mode();
  gSignals.cursesOn = 1;
  t.active = true;
  LeaveAlternateScreen(t);
  // Whatever the child left on the terminal, every cell is drawn again.
  clearok(curscr, TRUE);
  t.shownValid = false;
  ShowGrid(t, grid);
}

void EndTerminal(Terminal& t, const TextGrid* grid, ScreenEnd end) {
  if (!t.started) return;
  if (t.active) {
    CheckSize(t);
    if (!t.tooSmall) Draw(t, grid);
    gSignals.cursesOn = 0;
    endwin();
  }
  t.active = false;
  t.started = false;
  // Leaving curses mode with the request to enlarge shown put the cursor at the start of the
  // bottom row; there is no screen to keep.
  if (t.tooSmall || grid == nullptr) {
    WriteOut(gSignals.clearRow);
  } else if (end == ScreenEnd::kLinesBelow) {
    LeaveBelowScreen(ShownRow(*grid));
  } else {
    LeaveOnCleanRow(ShownRow(*grid), grid->cursorColumn);
  }
  t.clearRow.assign(gSignals.clearRow.bytes, gSignals.clearRow.length);
  gSignals.armed = 0;
  RemoveHandlers();
  close(gSignals.wakeRead);
  close(gSignals.wakeWrite);
  gSignals.wakeRead = gSignals.wakeWrite = -1;
}

}  // namespace bv
