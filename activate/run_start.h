// The start of every run of TAV, the commands of its Linux entry included.
#pragma once

#include "activate/tav.h"

namespace bv {

// The program-wide state and the home directory made current (LocateHomeDirectory), with a
// switch an earlier run left unended finished or undone there (FinishInterruptedSwitch).
void StartTav(Tav& tav);

// The screen library and the screen, after which the terminal is in use.
void StartScreens(Tav& tav);

}  // namespace bv
