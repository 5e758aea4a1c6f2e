// Whether a program can have the terminal it is started in, settled by the Linux entry
// (RunOnRealHost) before the DOS machine starts.
#pragma once

namespace bv {

// True when the program has a terminal to draw on: standard input and output are terminals
// and TERM names a type. Without one the screen is kept in memory (RunOnRealHost).
bool RunsInTerminal();

// 0 when the program can run: without a terminal, or in one whose type is known and can
// place the cursor. Otherwise writes one line on standard error, naming the terminal type and
// what is wrong with it, and answers 64, the exit status of an unusable setting.
int CheckTerminal(const char* programName);

}  // namespace bv
