// The one switch of the active configuration: its stored pair copied over the boot drive's
// root files and the setup record naming it, made as one. Every road that makes a
// configuration the active one takes it: Enter on the main screen, "/NAME", "tav --activate"
// and the save of the entry that is active.
#pragma once

#include <functional>
#include <string>

#include "store/store.h"

namespace bv {

struct PairSwitch {
  // The stored files copied over BootDrive's AUTOEXEC.BAT and CONFIG.SYS; "" leaves that root
  // file, and its extension in the setup record, as they are.
  std::string storedAutoexec, storedConfig;
  // What the setup record names as the active configuration afterwards.
  std::string description, autoexecExt, configExt;
  // The stored pair was changed just before (the save of the active entry): an interrupted
  // switch is finished forward by the next start, never undone.
  bool storedPairChanged = false;
};

// Checks first what the switch needs (the boot drive held, TAV.CFG writable, room on the boot
// drive for both stored files; a refusal is the run-time error report with nothing written),
// writes the intent record (store/switch_intent.h), copies the pair to the root
// (CopyPairToRoot: both files written out before either root file is replaced), writes the
// setup record in memory with the three active fields set and removes the intent record. A
// failed copy leaves the root as it was and takes the intent record away again; a run ended
// after it leaves the intent record for the next start to finish.
// An ending signal (TERM, INT, HUP, QUIT) that comes meanwhile waits until the record names the
// pair the root holds. `afterCopy` runs between the copy and the record, the signals still
// held: a pause that gives a disk cache time, a fresh read of the record.
void SwitchActivePair(Store& store, const PairSwitch& pair,
                      const std::function<void()>& afterCopy = {});

}  // namespace bv
