// The signals that end the program (TERM, INT, HUP, QUIT) are held back while any file is
// staged, process-wide (the program is single-threaded): the first staged file holds them,
// the last one that is committed or discarded lets them go, and a signal that came meanwhile
// arrives then.
#pragma once

namespace bv {

void HoldEndingSignals();
void ReleaseEndingSignals();

}  // namespace bv
