// Copying the highlighted configuration to the root files.
#pragma once

#include "activate/tav.h"

namespace bv {

// Makes the highlighted configuration the active one: its two stored files are copied over
// BootDrive's AUTOEXEC.BAT and CONFIG.SYS with their stamps, the setup record names it as
// the active configuration, and the "Copied: " line of the main screen names it. Outcomes:
//  - copied: ActivationRefused false;
//  - refused (the password was not given correctly): nothing copied, ActivationRefused true;
//  - already active (it is ActiveDescription and the root files match it): an error window
//    for two seconds, nothing copied;
//  - a stored file is empty: the "Invalid File Size" warning, nothing copied;
//  - no slot holds the highlighted description: two bells, nothing copied.
// The last three leave ActivationRefused as it was. Reads RootMatches of the root check
// that comes before it.
void ActivateSelected(Tav& tav);

}  // namespace bv
