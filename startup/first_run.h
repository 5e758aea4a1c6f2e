// The first-run set-up of a fresh installation (RunCount 0): the boot drive found from
// COMSPEC and confirmed by the user, the root files stored as the DEFAULT configuration
// (DEFAULT.A01 / DEFAULT.C01 under a fresh header, without empty and remark lines) and
// written back over the root files, and slot 1 filled with the entry "DEFAULT".
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// Answers the confirmed boot drive (at most 3 characters, such as C:\). Needs the setup record
// read and the store open. A command processor on drive A or B ends the program with exit code
// 0 after the refusal window; a failed file operation ends it with the run-time error report.
// Either end leaves RunCount at 0, so the next start runs the set-up again.
std::string FirstRunSetup(Tav& tav);

// The boot drive the command processor's path proposes: the path up to its last backslash,
// cut to 3 characters (C:\DOS\COMMAND.COM gives C:\). Without a backslash, and without a
// COMSPEC at all, C:\ is proposed, for the user to confirm or change.
std::string ProposedBootDrive(const std::string& commandProcessor);

}  // namespace bv
