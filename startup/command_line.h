// The command-line requests of TAV: "-T" with a count-down, "/" with a configuration's file
// name. HandleCommandLine itself is declared in startup/handovers.h.
#pragma once

#include "startup/tav.h"

namespace bv {

// The delayed timer; returns only when Enter was pressed.
void RunCountDown(Tav& tav, int seconds);
// The "/" request; never returns.
[[noreturn]] void ActivateNamed(Tav& tav);

}  // namespace bv
