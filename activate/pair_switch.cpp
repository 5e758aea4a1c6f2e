#include "activate/pair_switch.h"

#include <cstdint>

#include "host/disk/ending_signals.h"
#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "host/process/run_lock.h"
#include "program/status_numbers.h"
#include "store/switch_intent.h"

namespace bv {

namespace {

// What the switch needs, looked at before anything is written: the setup file writable (a
// read-only one ends here with access denied, not after the root has switched) and room on
// the boot drive for the staged copies of both stored files beside the root files.
void CheckSwitchNeeds(Store& store, const PairSwitch& pair, const std::string& boot) {
  DosDisk& disk = store.host.Disk();
  // Another program on the boot drive ends this one before anything is written.
  HoldDriveForRun(disk, boot);
  OpenStoreFile(store, store.setupFileName);
  uint64_t needed = 0;
  for (const std::string& stored : {pair.storedAutoexec, pair.storedConfig}) {
    if (stored.empty()) continue;
    uint32_t size = 0;
    Check(disk.FileSize(stored, &size));
    needed += size;
  }
  uint32_t free = 0;
  Check(disk.FreeSpace(boot.empty() ? 0 : boot[0], &free));
  if (needed > free) {
    RunError(kDiskWriteError, FailureDetailFor(disk, DosDisk::Operation::kWrite,
                                               boot + "AUTOEXEC.BAT", kDiskWriteError));
  }
}

}  // namespace

void SwitchActivePair(Store& store, const PairSwitch& pair,
                      const std::function<void()>& afterCopy) {
  EndSignalsHeld held;
  const std::string boot = store.setup.BootDrive();
  CheckSwitchNeeds(store, pair, boot);
  // The intent is on the disk before the first root file is replaced and goes only once the
  // record names the new pair, so a run ended anywhere between (a KILL, a power cut, a record
  // that cannot be written) is finished or undone by the next start (FinishInterruptedSwitch).
  SwitchIntent intent;
  intent.bootDrive = boot;
  intent.from = {store.setup.ActiveDescription(), store.setup.ActiveAutoexecExt(),
                 store.setup.ActiveConfigExt()};
  intent.to = {pair.description, pair.autoexecExt, pair.configExt};
  intent.storedAutoexec = pair.storedAutoexec;
  intent.storedConfig = pair.storedConfig;
  intent.forwardOnly = pair.storedPairChanged;
  intent.rootAutoexec = LookAtRootFile(store, boot + "AUTOEXEC.BAT");
  intent.rootConfig = LookAtRootFile(store, boot + "CONFIG.SYS");
  WriteSwitchIntent(store, intent);

  try {
    CopyPairToRoot(store, pair.storedAutoexec, pair.storedConfig);
  } catch (RuntimeFailure& failure) {
    // A failed copy puts the root back as it was: nothing is left to finish, and the intent
    // goes (should that fail too, the next start finds the root whole and drops it). The
    // report names the failure, not this clean-up.
    DosDisk& disk = store.host.Disk();
    failure.detail = ReportDetail(failure, disk);
    RootFileState a, c;
    if (ReadRootFileState(disk, boot + "AUTOEXEC.BAT", &a) == kDosOk &&
        ReadRootFileState(disk, boot + "CONFIG.SYS", &c) == kDosOk &&
        SameRootFile(a, intent.rootAutoexec) && SameRootFile(c, intent.rootConfig)) {
      (void)disk.Delete(SwitchIntentPath(store));
    }
    throw;
  }
  if (afterCopy) afterCopy();
  // Only the fields of the active configuration change; RunCount counts interactive starts.
  store.setup.SetActiveDescription(pair.description);
  if (!pair.storedAutoexec.empty()) store.setup.SetActiveAutoexecExt(pair.autoexecExt);
  if (!pair.storedConfig.empty()) store.setup.SetActiveConfigExt(pair.configExt);
  WriteSetupRecord(store);
  DropSwitchIntent(store);
}

}  // namespace bv
