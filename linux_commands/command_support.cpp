/*
 * Gives the script commands their shared steps: checking a NAME, opening the store, finding a slot
 * and refusing with one line and a status. A refusal does not return, so callers go on without
 * testing for errors. The slot lookups need the store opened first, while a NAME is checked
 * without it.
 */
#include "linux_commands/command_support.h"

#include <cstdint>
#include <vector>

#include "host/process/linux_entry.h"
#include "host/process/program_end.h"
#include "program/status_numbers.h"
#include "store/dos_name.h"
#include "store/file_found.h"
#include "store/store.h"

namespace bv {

void EndWithReason(Tav& tav, int status, const std::string& reason) {
  tav.host.WriteLine(Host::Stream::kError, "tav: " + reason);
  EndProgram(status);
}

std::string NotInstalledReason(Tav& tav) {
  return "TAV is not installed here: no TAV.CFG in " + tav.host.Disk().CurrentDirectory() +
         " or in a directory on PATH";
}

void OpenInstalledStore(Tav& tav) {
  // Only a setup file cleanly not there means no installation; one the disk cannot read ends
  // the command with its run-time error line.
  if (!FileFound(tav.host.Disk(), tav.store.setupFileName)) {
    EndWithReason(tav, kNotInstalledStatus, NotInstalledReason(tav));
  }
  std::vector<uint8_t> setupFile;
  // The bytes are dropped: this read only proves the whole file readable, so that a failing one
  // ends here, before the store is opened.
  Check(tav.host.Disk().ReadFile(tav.store.setupFileName, &setupFile));
  OpenStoreForReading(tav.store);
  ReadSetupRecord(tav.store);
}

std::string ConfigurationName(Tav& tav, const std::string& given, const std::string& command) {
  std::string name = given;
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The name is tested in capitals, but the refusal quotes the text as it was given.
  if (!IsDosBaseName(name)) {
    EndWithReason(tav, kUnusableSettingStatus,
                  command + ": " + given +
                      " is not a configuration's file name (a DOS name of 1 to 8 characters, "
                      "as tav --list shows them)");
  }
  return name;
}

int NamedSlot(Tav& tav, const std::string& name) {
  const int slot = FindSlotByFileName(tav.store, name);
  if (slot == 0) {
    // Closed first, since the refusal does not return; the home directory it names is still read
    // from the setup record in memory.
    CloseStore(tav.store);
    EndWithReason(tav, kNoSuchConfigurationStatus,
                  "no configuration " + name + " in " + tav.store.setup.HomeDirectory() +
                      " (tav --list shows them)");
  }
  return slot;
}

int ActiveSlot(Tav& tav) {
  const std::string active = tav.store.setup.ActiveDescription();
  // An empty text would find the lowest free slot.
  if (active.empty()) return 0;
  return FindSlotByDescription(tav.store, active);
}

}  // namespace bv
