#include "host/terminal/terminal_signals.h"

#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "host/terminal/terminfo_string.h"
#include "host/terminal/text_grid.h"

namespace bv {

namespace {

// The signals that end the process, each restoring the terminal first.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT};
constexpr int kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];

// What the signal handlers need. A handler can reach nothing but static data, so this is
// the one piece of file-wide state of the host layer's terminal: filled as a keyboard or the
// screen takes the terminal, cleared as it gives the terminal back, read by the handlers.
struct SignalState {
  volatile sig_atomic_t holder = 0;   // a TerminalHolder
  volatile sig_atomic_t resumed = 0;  // continued after a stop: everything is drawn anew
  // The row of the grid's cursor as last shown; 0 while the request to enlarge is shown.
  volatile sig_atomic_t cursorRow = 0;
  struct termios saved;    // the terminal modes before the program
  struct termios program;  // the program's modes, set again when it is continued
  bool haveSaved = false;
  Capability normalVideo;             // sgr0 and cnorm: normal video, visible cursor
  Capability rowStart[kScreenRows];   // the cursor to column 1 of each row
  Capability clearRow;                // el: clears the rest of the row
  int wakeRead = -1, wakeWrite = -1;  // a resize or a continue wakes a waiting poll
  bool resize = false;                // the handler of a resize is installed
  struct sigaction oldEnd[kEndSignalCount], oldWinch, oldStop;
};
SignalState gSignals;

void Wake(const char* why) {
  if (gSignals.wakeWrite >= 0) {
    ssize_t ignored = write(gSignals.wakeWrite, why, 1);
    (void)ignored;
  }
}

// Puts the terminal back in the modes it had before the program; with the screen shown also
// in normal video with a visible cursor, below the screen. Safe in a signal handler.
void RestoreForSignal() {
  const sig_atomic_t holder = gSignals.holder;
  if (holder == static_cast<int>(TerminalHolder::kNobody)) return;
  if (gSignals.haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSignals.saved);
  if (holder != static_cast<int>(TerminalHolder::kScreen)) return;
  WriteToTerminal(gSignals.normalVideo);
  LeaveBelowScreen(gSignals.cursorRow);
}

void OnEndSignal(int sig) {
  RestoreForSignal();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered, with the default action, once this handler returns
}

// Ctrl-Z: the terminal goes back to the shell's modes with the program's screen left as it
// is and the process stops; when it is continued the program's modes come back (a password
// typed after `fg` is not shown either) and the next showing of the grid draws all of it
// again, on the normal screen (curses' own handler would bring the alternate screen back).
void OnStop(int) {
  int saved = errno;
  const sig_atomic_t holder = gSignals.holder;
  const bool ours = holder != static_cast<int>(TerminalHolder::kNobody);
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
  if (ours) tcsetattr(STDIN_FILENO, TCSADRAIN, &gSignals.program);
  if (holder == static_cast<int>(TerminalHolder::kScreen)) {
    gSignals.resumed = 1;
    Wake("c");
  }
  errno = saved;
}

void OnResize(int) {
  int saved = errno;
  Wake("w");
  errno = saved;
}

}  // namespace

void SetTerminalHolder(TerminalHolder holder) { gSignals.holder = static_cast<int>(holder); }

TerminalHolder CurrentTerminalHolder() { return static_cast<TerminalHolder>(gSignals.holder); }

bool SaveTerminalModes(struct termios* copy) {
  gSignals.haveSaved = tcgetattr(STDIN_FILENO, &gSignals.saved) == 0;
  if (gSignals.haveSaved && copy != nullptr) *copy = gSignals.saved;
  return gSignals.haveSaved;
}

void RestoreTerminalModes() {
  if (gSignals.haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSignals.saved);
}

void InstallSignalHandlers(TerminalHolder holder) {
  struct sigaction end = {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &end, &gSignals.oldEnd[i]);
  struct sigaction stop = {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, &gSignals.oldStop);
  gSignals.resize = holder == TerminalHolder::kScreen;
  if (!gSignals.resize) return;
  struct sigaction winch = {};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;  // file operations go on; poll wakes through the pipe
  sigaction(SIGWINCH, &winch, &gSignals.oldWinch);
}

void RemoveSignalHandlers() {
  for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &gSignals.oldEnd[i], nullptr);
  sigaction(SIGTSTP, &gSignals.oldStop, nullptr);
  if (!gSignals.resize) return;
  sigaction(SIGWINCH, &gSignals.oldWinch, nullptr);
  gSignals.resize = false;
}

bool OpenWakePipe() {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  gSignals.wakeRead = wake[0];
  gSignals.wakeWrite = wake[1];
  return true;
}

void CloseWakePipe() {
  close(gSignals.wakeRead);
  close(gSignals.wakeWrite);
  gSignals.wakeRead = gSignals.wakeWrite = -1;
}

int WakeDescriptor() { return gSignals.wakeRead; }

void DrainWake() {
  char buffer[64];
  while (read(gSignals.wakeRead, buffer, sizeof buffer) > 0) {
  }
}

bool TakeContinued() {
  if (!gSignals.resumed) return false;
  gSignals.resumed = 0;
  return true;
}

void PrepareSignalOutput() {
  gSignals.normalVideo.length = 0;
  AppendCapability(tigetstr("sgr0"), &gSignals.normalVideo);
  AppendCapability(tigetstr("cnorm"), &gSignals.normalVideo);
  const char* cup = tigetstr("cup");
  for (int row = 0; row < kScreenRows; ++row) {
    gSignals.rowStart[row].length = 0;
    AppendCapability(HasCapability(cup) ? tiparm(cup, row, 0) : nullptr, &gSignals.rowStart[row]);
  }
  gSignals.clearRow.length = 0;
  AppendCapability(tigetstr("el"), &gSignals.clearRow);
}

void NoteCursorShown(int row) { gSignals.cursorRow = row; }

void NoteNoScreenShown() { gSignals.cursorRow = 0; }

void LeaveOnCleanRow(int row, int column) {
  if (row >= 1 && row <= kScreenRows) {
    WriteToTerminal(gSignals.rowStart[row - 1]);
    if (column != 1) WriteToTerminal("\r\n", 2);
  } else {
    WriteToTerminal("\r\n", 2);
  }
  WriteToTerminal(gSignals.clearRow);
}

void LeaveBelowScreen(int row) {
  if (row >= 1 && row <= kScreenRows) WriteToTerminal(gSignals.rowStart[kScreenRows - 1]);
  WriteToTerminal("\r\n", 2);
  WriteToTerminal(gSignals.clearRow);
}

void ClearRestOfRow() { WriteToTerminal(gSignals.clearRow); }

std::string ClearRowString() {
  return std::string(gSignals.clearRow.bytes, gSignals.clearRow.length);
}

}  // namespace bv
