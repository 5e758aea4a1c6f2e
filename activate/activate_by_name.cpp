#include "activate/activate_by_name.h"

#include <cstdint>

#include "activate/flush_restart.h"
#include "activate/pair_switch.h"
#include "host/process/program_end.h"
#include "program/status_numbers.h"
#include "store/file_found.h"
#include "store/store.h"

namespace bv {

void ActivateByFileName(Tav& tav, const std::string& name, const NamedActivationReport& report) {
  Store& store = tav.store;

  // Only a setup file cleanly not there means no installation; one the disk cannot read is a
  // disk error.
  if (!FileFound(tav.host.Disk(), store.setupFileName)) report.notInstalled();
  std::vector<uint8_t> setupFile;
  Check(tav.host.Disk().ReadFile(store.setupFileName, &setupFile));

  OpenStore(store);
  ReadSetupRecord(store);
  report.selected(name);

  // Free slots are passed over, so a deleted configuration is never activated by its name.
  const int slot = FindSlotByFileName(store, name);
  if (slot == 0) {
    CloseStore(store);
    report.notFound(name);
    EndProgram(0);
  }

  // Kept aside: the root check reads the active configuration into the current entry.
  const ConfigEntry named = store.entry;
  const std::string description = named.Description();
  const std::string autoexecExt = named.AutoexecExt();
  const std::string configExt = named.ConfigExt();
  const std::string password = named.Password();

  // The root check compares the root files with the configuration active now, not with the
  // one named. With no slot holding the active description nothing is compared, and nothing
  // differs.
  store.AutoexecDiffers = false;
  store.ConfigDiffers = false;
  store.BothDiffer = false;
  CompareWithRoot(store);
  if (store.BothDiffer || store.AutoexecDiffers || store.ConfigDiffers) {
    // The current entry holds the active configuration (the root check read it).
    const std::string boot = store.setup.BootDrive();
    std::vector<std::string> mismatches;
    if (store.BothDiffer || store.AutoexecDiffers) {
      mismatches.push_back(
          InHomeDirectory(store, store.entry.FileName() + "." + store.entry.AutoexecExt()) +
          " Does Not Match " + boot + "AUTOEXEC.BAT");
    }
    if (store.BothDiffer || (!store.AutoexecDiffers && store.ConfigDiffers)) {
      mismatches.push_back(
          InHomeDirectory(store, store.entry.FileName() + "." + store.entry.ConfigExt()) +
          " Does Not Match " + boot + "CONFIG.SYS");
    }
    CloseStore(store);
    report.rootDiffers(mismatches);
    EndProgram(0);
  }

  if (!password.empty() && !report.passwordAccepted(password)) {
    report.passwordRefused();
    EndProgram(0);
  }

  const std::string boot = store.setup.BootDrive();
  const std::string storedAutoexec = RequireStoredFile(store, named, slot, FilePart::Autoexec);
  const std::string storedConfig = RequireStoredFile(store, named, slot, FilePart::Config);
  // Both stored files must be there before the first is copied (their sizes tell, their
  // contents need not be read), and the root pair switches as one.
  uint32_t size = 0;
  Check(tav.host.Disk().FileSize(storedAutoexec, &size));
  Check(tav.host.Disk().FileSize(storedConfig, &size));
  report.copying("Copying " + storedAutoexec + " to " + boot + "AUTOEXEC.BAT");
  report.copying("Copying " + storedConfig + " to " + boot + "CONFIG.SYS");
  // The record in memory is the one the root check has just read: it is written as it is,
  // with the three fields of the active configuration changed.
  SwitchActivePair(store, {storedAutoexec, storedConfig, description, autoexecExt, configExt});

  tav.host.Pause(store.setup.UsingCache() == "Y" ? 2000 : 1000);
  FlushAndRestart(tav, report.flushFailed);
}

}  // namespace bv
