/*
 * Two constant tables of captureless lambdas give a terminal and standard input the same
 * signatures, so a caller holding one needs no test of its own. The standard-input entries ignore
 * the grid and touch only c.keyboard.
 */
#include "host/terminal/console.h"

#include "host/process/program_end.h"
#include "host/terminal/terminal_backend.h"
#include "host/terminal/terminal_keys.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// Cheap to repeat before each operation, as it returns at once when started is set; a failed start
// throws, so code after the call never runs without a terminal.
void UseTerminal(Console& c) {
  if (c.terminal.started) return;
  // StartTerminal has said why it cannot.
  if (!StartTerminal(c.terminal)) throw ProgramEnd{kUnusableSettingStatus};
}

// Only bell skips UseTerminal, so TerminalBell may be handed a terminal not yet started.
constexpr ConsoleOperations kTerminalConsole = {
    .use = UseTerminal,
    .keyWaiting =
        [](Console& c, const TextGrid* grid) {
          UseTerminal(c);
          return TerminalKeyWaiting(c.terminal, grid);
        },
    .keyWaitingWithin =
        [](Console& c, const TextGrid* grid, int milliseconds) {
          UseTerminal(c);
          return TerminalKeyWaitingWithin(c.terminal, grid, milliseconds);
        },
    .readKey =
        [](Console& c, const TextGrid* grid) {
          UseTerminal(c);
          return TerminalReadKey(c.terminal, grid);
        },
    .pause =
        [](Console& c, const TextGrid* grid, int milliseconds) {
          UseTerminal(c);
          TerminalPause(c.terminal, grid, milliseconds);
        },
    .bell = [](Console& c) { TerminalBell(c.terminal); },
};

// The empty use lets RealHost call it unconditionally.
constexpr ConsoleOperations kStdinConsole = {
    .use = [](Console&) {},
    .keyWaiting = [](Console& c, const TextGrid*) { return StdinKeyWaiting(c.keyboard); },
    .keyWaitingWithin =
        [](Console& c, const TextGrid*, int milliseconds) {
          return StdinKeyWaitingWithin(c.keyboard, milliseconds);
        },
    .readKey = [](Console& c, const TextGrid*) { return StdinReadKey(c.keyboard); },
    .pause = [](Console& c, const TextGrid*,
                int milliseconds) { StdinPause(c.keyboard, milliseconds); },
    .bell = [](Console&) {},
};

}  // namespace

// Both tables have static storage, so RealHost can keep the returned reference as a member.
const ConsoleOperations& ConsoleOperationsFor(bool inTerminal) {
  return inTerminal ? kTerminalConsole : kStdinConsole;
}

}  // namespace bv
