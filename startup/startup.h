// The entry of TAV: the start-up order from the library start to the main screen, and the
// reader of the command tail.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// Runs TAV from the library start to its end; ends by throwing ProgramEnd, RuntimeFailure or
// RestartRequest (host/program_end.h).
void RunTav(Tav& tav);

// The command tail as the command processor hands it over (" /WORK"), at most 127 characters.
std::string CommandTail(Tav& tav);

// The longest home directory path HomeDirectory can hold.
constexpr size_t kHomeDirectoryCapacity = setup_capacity::kHomeDirectory;

}  // namespace bv
