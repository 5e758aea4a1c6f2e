// The keyboard of the DOS machine without a terminal (a script, a desktop launcher, an
// emulator's start script): keys come from standard input when there is any, decoded as a
// terminal's bytes are, with a line end taken for Enter. Its end, or no standard input at all,
// reads as Esc, so that every question a program asks is answered as Esc answers it. A program
// that goes on asking long after the end (a screen that only Enter leaves) ends with the
// run-time error report of a read past the end (100) instead of waiting for ever, and pauses
// after the end take no time.
#pragma once

#include <optional>
#include <string>

#include "host/terminal/dos_key.h"

namespace bv {

struct StdinKeyboard {
  bool utf8 = true;    // standard input sends characters as UTF-8 (the locale's character set)
  std::string input;   // bytes read, not yet decoded
  bool ended = false;  // standard input is at its end, or there is none
  bool afterCarriageReturn = false;  // a line feed now ends the line a CR already ended
  int escapesAfterEnd = 0;
  std::optional<DosKey> waiting;  // a key found by a key test, kept for the next read
};

// True when a key is waiting; waits up to about 50 ms for one, never spins.
bool StdinKeyWaiting(StdinKeyboard& k);
// The same with a deadline: waits up to `milliseconds` for a key; 0 looks without waiting.
bool StdinKeyWaitingWithin(StdinKeyboard& k, int milliseconds);

// The next key; blocks until one comes.
DosKey StdinReadKey(StdinKeyboard& k);

// A pause of the program: sleeps, keys typed meanwhile kept. Once the end of input has been
// answered as Esc the program is only finding its way out, with nobody there to see a screen
// or to type, so its pauses return at once: a loop that shows a window for a while and asks
// again (a path that must name a file) reaches the read past the end in moments, not after a
// hundred of its pauses.
void StdinPause(StdinKeyboard& k, int milliseconds);

// When standard input is a terminal (and standard output is not: `tav | tee log`), its keys
// are taken one at a time and not echoed, so that a password typed there is never shown.
// EndStdinKeyboard gives the terminal its modes back, and so do SIGTERM, SIGHUP, SIGINT, SIGQUIT
// and SIGABRT before they end the process, and Ctrl-Z before it stops the process (its modes
// come back when the process is continued).
void StartStdinKeyboard(StdinKeyboard& k);
void EndStdinKeyboard(StdinKeyboard& k);

}  // namespace bv
