#include "host/terminal/terminal_keys.h"

#include <curses.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "host/process/monotonic_clock.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_backend.h"
#include "host/terminal/terminal_drawing.h"
#include "host/terminal/terminal_signals.h"

namespace bv {

namespace {

// A key wait longer than this is split, its last stretch waited for on its own.
constexpr int kLongWaitMilliseconds = 2000;
constexpr int kLastStretchMilliseconds = 1000;
// While the terminal is too small, how often its size is looked at again in case a resize
// signal was missed.
constexpr int kSizeRecheckMilliseconds = 250;

// The terminal is gone or the user asked to leave: it is restored, and the process ends by
// the signal as it would have without a handler.
[[noreturn]] void EndBySignal(Terminal& t, int sig) {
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
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeDescriptor(), POLLIN, 0}};
  int n = poll(fds, 2, milliseconds);
  if (n <= 0) return false;
  if (fds[1].revents & POLLIN) {
    DrainWake();
    *resized = true;
  }
  return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// The next key within `milliseconds` (-1: wait as long as it takes).
std::optional<DosKey> NextKey(Terminal& t, int milliseconds) {
  if (t.waiting) return std::exchange(t.waiting, std::nullopt);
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

void TakeKeyboard(Terminal& t) {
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
  t.input.clear();
  t.waiting.reset();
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
    struct pollfd fd = {WakeDescriptor(), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) > 0) ShowGrid(t, grid);  // a resize
  }
}

void WaitUntilLargeEnough(Terminal& t) {
  while (t.tooSmall) {
    RedrawIfContinued(t);
    DrawEnlargeRequest(t);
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

}  // namespace bv
