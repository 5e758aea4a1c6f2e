// The screen TAV leaves behind when the user leaves the manager.
#pragma once

#include "activate/tav.h"

namespace bv {

// The exit screen: the whole screen plain, the banner on row 1, the start-up cursor at row 4.
void DrawExitScreen(Tav& tav);

}  // namespace bv
