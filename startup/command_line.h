// The command-line requests of TAV: "-T" with a count-down, "/" with a configuration's file
// name.
#pragma once

#include "activate/tav.h"
#include "screen/screen.h"

namespace bv {

// The command-line requests: returns only when the tail is empty or a count-down was
// answered with Enter; every other request ends the program or restarts the computer.
void HandleCommandLine(Tav& tav);

// The delayed timer of `seconds` (1 to 99); returns only when Enter was pressed, with
// RunInteractive set and the screen saved by HandleCommandLine (`commandLineScreen`, the
// whole screen) put back. The space bar or the end of the count-down ends the program.
void RunCountDown(Tav& tav, int seconds, const RegionBuffer& commandLineScreen);
// The "/" request; never returns (ends the program or restarts the computer).
[[noreturn]] void ActivateNamed(Tav& tav);

}  // namespace bv
