#include "host/terminal/terminal_backend.h"

#include <curses.h>
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/terminal/terminal_drawing.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_signals.h"

namespace bv {

bool StartTerminal(Terminal& t) {
  setlocale(LC_CTYPE, "");
  t.utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  SaveTerminalModes();
  if (!OpenWakePipe()) {
    std::fprintf(stderr, "Cannot set up the terminal: %s\n", strerror(errno));
    return false;
  }
  // Ours before curses starts, so that curses installs none of its own.
  InstallSignalHandlers(TerminalHolder::kScreen);

  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const char* term = getenv("TERM");
    std::fprintf(stderr, "Cannot drive the terminal type \"%s\" (set TERM).\n", term ? term : "");
    RemoveSignalHandlers();
    CloseWakePipe();
    return false;
  }
  TakeKeyboard(t);
  StartColours(t);
  LeaveAlternateScreen(t);

  PrepareSignalOutput();
  NoteNoScreenShown();
  SetTerminalHolder(TerminalHolder::kScreen);

  t.started = true;
  t.active = true;
  t.shownValid = false;
  CheckSize(t);
  return true;
}

void ShowGrid(Terminal& t, const TextGrid* grid) {
  if (!t.active) return;
  t.grid = grid;
  DrainWake();
  RedrawIfContinued(t);
  CheckSize(t);
  if (t.tooSmall) WaitUntilLargeEnough(t);
  DrawGrid(t, grid);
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
  SetTerminalHolder(TerminalHolder::kNobody);
  endwin();
  t.active = false;
  if (!t.tooSmall) PutCursorWhereTheProgramDid(grid);
}

void ResumeTerminal(Terminal& t, const TextGrid* grid) {
  if (!t.started || t.active) return;
  reset_prog_mode();
  SetTerminalHolder(TerminalHolder::kScreen);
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
    if (!t.tooSmall) DrawGrid(t, grid);
    SetTerminalHolder(TerminalHolder::kNobody);
    endwin();
  }
  t.active = false;
  t.started = false;
  // Leaving curses mode with the request to enlarge shown put the cursor at the start of the
  // bottom row; there is no screen to keep.
  if (t.tooSmall || grid == nullptr) {
    ClearRestOfRow();
  } else if (end == ScreenEnd::kLinesBelow) {
    LeaveBelowScreen(ShownRow(*grid));
  } else {
    LeaveOnCleanRow(ShownRow(*grid), grid->cursorColumn);
  }
  t.clearRow = ClearRowString();
  RemoveSignalHandlers();
  CloseWakePipe();
}

}  // namespace bv
