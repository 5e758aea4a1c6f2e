// tav --activate NAME: the "/NAME" activation for scripts. The same road (start-up, the root
// check against the active configuration, the password, both root files switched as one,
// the active configuration recorded, the cache flush and the restart, 80 / 81), with plain
// lines instead of the command-line screen and a status of its own for each refusal, its
// reason one line on standard error: 65 no configuration of that name, 67 the root files
// differ from the active configuration (nothing written), 77 the password refused, 66 TAV not
// installed, 64 a NAME that cannot be a file name. The password is a line of standard input.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// NAME active and the root files its pair byte for byte: "NAME is already active", status 0,
// nothing written and no restart, unless `restart` (--restart) asks to activate it all the
// same. A boot drive without room for the new root files' copies: status 73, nothing written.
[[noreturn]] void ActivateForScript(Tav& tav, const std::string& givenName, bool restart = false);

// A line typed on the keyboard (standard input) until Enter or its end; Backspace takes back
// the last character, other keys that are no characters are passed over.
std::string ReadInputLine(Tav& tav);

}  // namespace bv
