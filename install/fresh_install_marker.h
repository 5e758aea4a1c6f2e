// The mark of a fresh installation under way: a small file of INSTALL's own in the destination,
// written and synced before the first distribution file is copied there and removed as the
// installation's last step. While it is there, whatever the destination holds (TAV.EXE
// included) is what a fresh installation that was stopped left, not an earlier release: the
// next run completes it as a fresh installation and asks for no version.
#pragma once

#include "install/installer.h"

namespace bv {

// The marker's name in the destination.
inline constexpr char kFreshInstallMarker[] = "INSTALL.TMP";

// Whether the destination holds the marker of a fresh installation that was stopped.
bool FreshInstallLeft(Installer& in);

// Writes the marker (the destination is made and current); a failure ends the program with the
// run-time error report before any distribution file is copied.
void MarkFreshInstall(Installer& in);

// Removes the marker, when there is one: the installation is whole.
void UnmarkFreshInstall(Installer& in);

}  // namespace bv
