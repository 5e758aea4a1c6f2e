// The previous-version selection: when the destination already holds TAV.EXE, the user says
// which earlier release is installed there, 1 (v1.0 to v1.2), 2 (v2.0 to v2.5) or 3 (v2.6).
// The choice alone decides how the old data are read; they are not tested to confirm it.
#pragma once

#include "install/installer.h"

namespace bv {

// Sets PreviousVersion to 1, 2 or 3. An empty entry sounds the bell; any other entry asks
// again without a word. Choice 1 renames the old list TAV.FIL in the destination to TAV.DAT at
// once (the installation loop renames it back before it converts it). Esc ends the program
// with the report of an installation not completed.
void SelectPreviousVersion(Installer& in);

}  // namespace bv
