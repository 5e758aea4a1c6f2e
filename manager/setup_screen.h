// The setup screen "Change TAV Setup".
#pragma once

#include "program/tav.h"

namespace bv {

// F7 (between DimCommandBar and ShowCommandBar), and the main screen's build at the first
// interactive start after the first-run set-up.
void ChangeSetup(Tav& tav);

}  // namespace bv
