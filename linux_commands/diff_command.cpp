#include "linux_commands/diff_command.h"

#include <cstdint>
#include <vector>

#include "host/process/linux_entry.h"
#include "host/process/program_end.h"
#include "linux_commands/command_support.h"
#include "linux_commands/unified_diff.h"
#include "program/status_numbers.h"
#include "store/store.h"

namespace bv {

namespace {

// A file's bytes; a file that is not there (or a record that names none) is empty.
std::string TextOf(Tav& tav, const std::string& path) {
  if (path.empty()) return "";
  std::vector<uint8_t> bytes;
  const int result = tav.host.Disk().ReadFile(path, &bytes);
  if (result == kFileNotFound || result == kPathNotFound) return "";
  Check(result);
  return std::string(bytes.begin(), bytes.end());
}

// Writes the diff of one part; true when the two files differ.
bool DiffPart(Tav& tav, const std::string& stored, const std::string& storedLabel,
              const std::string& root) {
  const std::string storedText = TextOf(tav, stored);
  const std::string rootText = TextOf(tav, root);
  if (storedText == rootText) return false;
  for (const std::string& line :
       UnifiedDiff(storedLabel, SplitLines(storedText), root, SplitLines(rootText))) {
    tav.host.WriteLine(Host::Stream::kOutput, line);
  }
  return true;
}

}  // namespace

void DiffWithRoot(Tav& tav, const std::string& givenName) {
  const std::string name = givenName.empty() ? "" : ConfigurationName(tav, givenName, "--diff");
  OpenInstalledStore(tav);
  int slot = 0;
  if (!name.empty()) {
    slot = NamedSlot(tav, name);
  } else {
    slot = ActiveSlot(tav);
    if (slot == 0) {
      CloseStore(tav.store);
      EndWithReason(tav, kNoSuchConfigurationStatus,
                    "--diff: no configuration is active (TAV.CFG names none that the list "
                    "holds); give a NAME");
    }
  }
  ReadSlot(tav.store, slot);
  const ConfigEntry entry = tav.store.entry;
  const std::string boot = tav.store.setup.BootDrive();
  CloseStore(tav.store);

  bool differs = false;
  for (const FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const std::string stored = StoredFilePath(tav.store, entry, slot, part);
    // A record that names no stored file it may follow is still named in the label.
    const std::string label =
        stored.empty() ? InHomeDirectory(tav.store, StoredFileName(entry, part)) : stored;
    const std::string root = boot + (part == FilePart::Autoexec ? "AUTOEXEC.BAT" : "CONFIG.SYS");
    differs = DiffPart(tav, stored, label, root) || differs;
  }
  EndProgram(differs ? kFoundDifferenceStatus : 0);
}

}  // namespace bv
