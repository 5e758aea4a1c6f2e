#include "linux_commands/check_command.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/process/linux_entry.h"
#include "host/process/program_end.h"
#include "linux_commands/boot_check.h"
#include "linux_commands/command_support.h"
#include "program/status_numbers.h"
#include "store/file_found.h"
#include "store/store.h"

namespace bv {

void CheckConfiguration(Tav& tav, const std::string& givenName) {
  const std::string name = ConfigurationName(tav, givenName, "--check");
  OpenInstalledStore(tav);
  const int slot = NamedSlot(tav, name);
  const ConfigEntry entry = tav.store.entry;
  const std::string boot = tav.store.setup.BootDrive();
  CloseStore(tav.store);

  DosDisk& disk = tav.host.Disk();
  // A drive the machine has not mapped may be there when it boots (a floppy): not judged.
  KeptLookups kept([&disk](const std::string& path) -> std::optional<bool> {
    if (path.size() < 2 || path[1] != ':' || !disk.DriveExists(path[0])) return std::nullopt;
    return FileFound(disk, path);
  });
  const FileLookup lookup = std::ref(kept);

  bool anyMissing = false;
  // In the order DOS reads them at boot.
  for (const FilePart part : {FilePart::Config, FilePart::Autoexec}) {
    // A record that names no stored file it may follow has, for booting, no file at all.
    const std::string stored = StoredFilePath(tav.store, entry, slot, part);
    const std::string label =
        stored.empty() ? InHomeDirectory(tav.store, StoredFileName(entry, part)) : stored;
    // The file is judged as it is read, line by line: a stored file of any length is checked
    // in the memory of one line and what it was found to miss.
    const std::unique_ptr<LineCheck> check =
        part == FilePart::Config ? ConfigSysCheck(boot, lookup) : AutoexecBatCheck(boot, lookup);
    int number = 0;
    const int result =
        stored.empty() ? kFileNotFound : disk.ForEachTextLine(stored, [&](std::string_view line) {
          check->Line(++number, line);
        });
    if (result == kFileNotFound || result == kPathNotFound) {
      tav.host.WriteLine(Host::Stream::kOutput, label + ": " + label + " not found");
      anyMissing = true;
      continue;
    }
    Check(result);
    const std::vector<MissingFile>& missing = check->missing;
    for (const MissingFile& m : missing) {
      tav.host.WriteLine(Host::Stream::kOutput,
                         stored + ":" + std::to_string(m.line) + ": " + m.text + ": " + m.missing);
      anyMissing = true;
    }
  }
  EndProgram(anyMissing ? kFoundDifferenceStatus : 0);
}

}  // namespace bv
