// The signals that end the program (TERM, INT, HUP, QUIT) are held back while any file is
// staged, process-wide (the program is single-threaded): the first staged file holds them,
// the last one that is committed or discarded lets them go, and a signal that came meanwhile
// arrives then.
#pragma once

namespace bv {

void HoldEndingSignals();
void ReleaseEndingSignals();

// A switch that spans more than the disk (the root pair and the setup record that names it)
// holds them from its first staged file to its last write: a signal that comes meanwhile
// arrives when the hold ends. Holds nest with those of the staged files.
struct EndSignalsHeld {
  EndSignalsHeld() { HoldEndingSignals(); }
  ~EndSignalsHeld() { ReleaseEndingSignals(); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;
};

}  // namespace bv
