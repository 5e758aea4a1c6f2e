// What the commands of the Linux entry share: their refusals (one line on standard error and
// an exit status), the opening of an installed store, and the configuration a NAME names.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// Writes "tav: " + reason on standard error and ends the program with `status`.
[[noreturn]] void EndWithReason(Tav& tav, int status, const std::string& reason);

// The installation check of the command-line requests (TAV.CFG readable in the current
// directory, which start-up has made the home directory), then the store opened for reading
// (the commands that only look work on read-only store files too) and its setup record read.
// No TAV.CFG: status 66.
void OpenInstalledStore(Tav& tav);

// The reason of status 66: where TAV looked for its setup file.
std::string NotInstalledReason(Tav& tav);

// A configuration's file name as a command was given it, in capitals as "/NAME" takes it; a
// text that cannot be one (longer than 8 characters, a path, a point) ends with status 64.
std::string ConfigurationName(Tav& tav, const std::string& given, const std::string& command);

// The used slot of that file name; none ends with status 65 (after the store is closed).
int NamedSlot(Tav& tav, const std::string& name);

// The slot of the active configuration (the lowest used slot holding ActiveDescription), 0
// when there is none.
int ActiveSlot(Tav& tav);

}  // namespace bv
