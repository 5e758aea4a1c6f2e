// The entry of TAV: the start-up order, the search for the home directory along PATH, and the
// readers of the environment block and the command tail.
#pragma once

#include <string>

#include "program/tav.h"

namespace bv {

// Runs TAV from the library start to its end; ends by throwing ProgramEnd, RuntimeFailure or
// RestartRequest (host/program_end.h).
void RunTav(Tav& tav);

// The start of every run of TAV, the commands of its Linux entry included: the program-wide
// state and the home directory made current (LocateHomeDirectory).
void StartTav(Tav& tav);

// One program at a time: the home directory (when it holds TAV.CFG) and its drive are held
// for the rest of the run, and what killed runs left there is cleared; a second program ends
// here with ProgramBusy. Every run that may write calls it before it draws or writes.
void HoldHomeForRun(Tav& tav);

// The screen library and the screen, after which the terminal is in use.
void StartScreens(Tav& tav);

// Makes current the last PATH directory that holds TAV.CFG.
void LocateHomeDirectory(Tav& tav);

// The environment block, one string at a time (each cut to 255 characters); EnvironmentEnd
// tells that the string just read was the last one.
std::string FirstEnvironmentString(Tav& tav);
std::string NextEnvironmentString(Tav& tav);

// The command tail as the command processor hands it over (" /WORK"), at most 127 characters.
std::string CommandTail(Tav& tav);

// The longest home directory path HomeDirectory can hold.
constexpr size_t kHomeDirectoryCapacity = setup_capacity::kHomeDirectory;

}  // namespace bv
