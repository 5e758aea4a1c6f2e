#include "host/terminal/stdin_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "host/process/monotonic_clock.h"
#include "host/process/program_end.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_signals.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// How many times the end of input answers as Esc before the program is taken to be waiting
// for a key that can never come.
constexpr int kEscapesAfterEnd = 100;

constexpr uint8_t kEnter = 13, kEsc = 27;

// Reads what standard input sends within `milliseconds` (-1: no limit) into k.input; true
// when bytes came. Marks its end.
bool Fill(StdinKeyboard& k, int milliseconds) {
  if (k.ended) return false;
  struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
  int n = poll(&fd, 1, milliseconds);
  if (n < 0) {
    if (errno != EINTR) k.ended = true;
    return false;
  }
  if (n == 0) return false;
  if (fd.revents & POLLNVAL) {  // no standard input at all
    k.ended = true;
    return false;
  }
  char buffer[256];
  ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got > 0) {
    k.input.append(buffer, static_cast<size_t>(got));
    return true;
  }
  if (got == 0 || (errno != EINTR && errno != EAGAIN)) k.ended = true;
  return false;
}

// The next key of the bytes read so far, waiting a little for the rest of a sequence.
std::optional<DosKey> Decoded(StdinKeyboard& k) {
  while (!k.input.empty()) {
    if (k.input[0] == '\n') {
      // A line of text ends with a line feed: the Enter that ends it, unless a CR just did.
      const bool ended = k.afterCarriageReturn;
      k.afterCarriageReturn = false;
      k.input.erase(0, 1);
      if (!ended) return Ordinary(kEnter);
      continue;
    }
    KeyDecoding d = DecodeKey(k.input, k.ended, k.utf8);
    if (d.consumed == 0) {
      if (Fill(k, kEscapeDelayMilliseconds)) continue;
      d = DecodeKey(k.input, true, k.utf8);
    }
    k.afterCarriageReturn = k.input[0] == '\r';
    k.input.erase(0, d.consumed);
    if (d.key) return d.key;
  }
  return std::nullopt;
}

// The next key within `milliseconds` (-1: as long as it takes).
std::optional<DosKey> NextKey(StdinKeyboard& k, int milliseconds) {
  if (k.waiting) return std::exchange(k.waiting, std::nullopt);
  const int64_t deadline = MonotonicMilliseconds() + milliseconds;
  for (;;) {
    if (std::optional<DosKey> key = Decoded(k)) return key;
    if (k.ended) {
      if (++k.escapesAfterEnd > kEscapesAfterEnd) {
        RunError(kDiskReadError, "reading the keyboard: standard input has ended");
      }
      return Ordinary(kEsc);
    }
    int wait = -1;
    if (milliseconds >= 0) {
      int64_t left = deadline - MonotonicMilliseconds();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    // Nothing came in time: no key, unless the input has just ended (that reads as Esc).
    if (!Fill(k, wait) && wait >= 0 && MonotonicMilliseconds() >= deadline && !k.ended) {
      return std::nullopt;
    }
  }
}

}  // namespace

void StartStdinKeyboard(StdinKeyboard&) {
  if (CurrentTerminalHolder() != TerminalHolder::kNobody || !isatty(STDIN_FILENO)) return;
  struct termios modes;
  if (!SaveTerminalModes(&modes)) return;
  SetTerminalHolder(TerminalHolder::kKeyboard);
  InstallSignalHandlers(TerminalHolder::kKeyboard);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

void EndStdinKeyboard(StdinKeyboard&) {
  if (CurrentTerminalHolder() != TerminalHolder::kKeyboard) return;
  RestoreTerminalModes();
  SetTerminalHolder(TerminalHolder::kNobody);
  RemoveSignalHandlers();
}

bool StdinKeyWaiting(StdinKeyboard& k) { return StdinKeyWaitingWithin(k, kKeyTestMilliseconds); }

bool StdinKeyWaitingWithin(StdinKeyboard& k, int milliseconds) {
  if (!k.waiting) k.waiting = NextKey(k, milliseconds < 0 ? 0 : milliseconds);
  return k.waiting.has_value();
}

DosKey StdinReadKey(StdinKeyboard& k) { return *NextKey(k, -1); }

void StdinPause(StdinKeyboard& k, int milliseconds) {
  if (k.escapesAfterEnd > 0 || milliseconds <= 0) return;
  struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace bv
