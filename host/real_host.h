// The DOS machine on a Linux terminal: drives from BOOTVANE_DRIVES, the screen and keyboard
// through ncursesw, programs started with posix_spawn.
#pragma once

#include <functional>

#include "host/host.h"
#include "host/process/linux_entry.h"
#include "host/terminal/terminal_check.h"

namespace bv {

// Runs a program of this system on the real machine and answers the process exit status.
// Runs `program`, bringing the terminal up (curses, colours, keyboard) when it first needs
// it, and whatever way it ends restores the terminal and leaves the last screen on it with
// the cursor where the program put it; what follows starts on a clean row below the cursor:
//  - an orderly end (ProgramEnd or a normal return, code 0) answers its code;
//  - the run-time error report writes "Runtime error N at SSSS:OOOO", a second line naming
//    the failed operation and its DOS path, and answers N;
//  - a restart writes "Warm restart requested." / "Cold restart requested." and answers 80 /
//    81, or execs BOOTVANE_RESTART with "warm" / "cold".
//  - another program holding the home directory or a drive (ProgramBusy) writes one line on
//    standard error and answers 75; a program that ends so before it drew anything leaves
//    the terminal as it was.
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGABRT restore the terminal before the process ends;
// Ctrl-Z stops it with the terminal restored and the whole screen drawn again when it is
// continued.
// Without a terminal (RunsInTerminal false) the screen is kept in memory, keys come from
// standard input (its end reads as Esc), and the last screen's rows that show anything are
// written as plain lines before the report or the restart line.
int RunOnRealHost(int argc, char** argv, const std::function<void(Host&)>& program);

// The same behind the Linux entry of `command` (host/linux_entry.h): --help and --version are
// answered and an unusable drive map is refused before the DOS machine starts. The form
// above, without the entry, is for the test programs of the host layer.
int RunOnRealHost(LinuxCommand command, int argc, char** argv,
                  const std::function<void(Host&)>& program);

// The same for TAV with its commands for scripts: when the arguments name one, `commands`
// runs it instead of `program`, without a screen: no terminal is needed or touched, keys come
// from standard input, nothing of the screen is written at the end, and the run-time error
// report goes to standard error. What the command says it writes with Host::WriteLine.
int RunOnRealHost(LinuxCommand command, int argc, char** argv,
                  const std::function<void(Host&)>& program,
                  const std::function<void(Host&, const EntryCommand&)>& commands);

}  // namespace bv
