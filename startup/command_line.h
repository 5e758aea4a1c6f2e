// The command-line requests of TAV: "-T" with a count-down, "/" with a configuration's file
// name. HandleCommandLine itself is declared in startup/handovers.h.
#pragma once

#include "screen/screen.h"
#include "program/tav.h"

namespace bv {

// The delayed timer of `seconds` (1 to 99); returns only when Enter was pressed, with
// RunInteractive set and the screen saved by HandleCommandLine (`commandLineScreen`, the
// whole screen) put back. The space bar or the end of the count-down ends the program.
void RunCountDown(Tav& tav, int seconds, const RegionBuffer& commandLineScreen);
// The "/" request; never returns (ends the program or restarts the computer).
[[noreturn]] void ActivateNamed(Tav& tav);

}  // namespace bv
