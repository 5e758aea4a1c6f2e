#include "activate/pair_switch.h"

#include "host/disk/ending_signals.h"

namespace bv {

void SwitchActivePair(Store& store, const PairSwitch& pair,
                      const std::function<void()>& afterCopy) {
  EndSignalsHeld held;
  CopyPairToRoot(store, pair.storedAutoexec, pair.storedConfig);
  if (afterCopy) afterCopy();
  // Only the fields of the active configuration change; RunCount counts interactive starts.
  store.setup.SetActiveDescription(pair.description);
  if (!pair.storedAutoexec.empty()) store.setup.SetActiveAutoexecExt(pair.autoexecExt);
  if (!pair.storedConfig.empty()) store.setup.SetActiveConfigExt(pair.configExt);
  WriteSetupRecord(store);
}

}  // namespace bv
