#include "linux_commands/activate_command.h"

#include <cstdint>

#include "activate/activate_by_name.h"
#include "activate/start_failure_text.h"
#include "host/disk/dos_attributes.h"
#include "host/process/linux_entry.h"
#include "host/process/program_end.h"
#include "linux_commands/command_support.h"
#include "program/status_numbers.h"
#include "store/file_found.h"
#include "store/store.h"

namespace bv {

std::string ReadInputLine(Tav& tav) {
  constexpr uint8_t kEnter = 13, kEsc = 27, kBackspace = 8;
  std::string line;
  for (;;) {
    const DosKey key = tav.host.ReadKey();
    // Both keys return what was gathered so far, so input that ends before any character gives an
    // empty line.
    if (key.ch == kEnter || key.ch == kEsc) return line;  // the end of input reads as Esc
    if (key.ch == kBackspace) {
      if (!line.empty()) line.pop_back();
    } else if (key.ch >= 32) {
      line += static_cast<char>(key.ch);
    }
  }
}

namespace {

// What an activation of a configuration would change, looked at before anything is written.
struct ActivationSurvey {
  bool alreadyActive = false;  // NAME active, and the root files its pair byte for byte
  uint64_t bytesNeeded = 0;    // the new root files' copies, in whole sectors
  std::string bootDrive;       // the boot drive's root (C:\ for drive C)
};

// With `compare` false (a forced switch) the root files are not compared with the pair.
ActivationSurvey Survey(Tav& tav, const std::string& name, bool compare) {
  ActivationSurvey survey;
  OpenInstalledStore(tav);
  const int slot = FindSlotByFileName(tav.store, name);
  // No such configuration: the activation itself refuses it.
  if (slot == 0) {
    CloseStore(tav.store);
    return survey;
  }
  const bool active = slot == ActiveSlot(tav);
  ReadSlot(tav.store, slot);
  const ConfigEntry entry = tav.store.entry;
  survey.bootDrive = tav.store.setup.BootDrive();
  CloseStore(tav.store);
  // Looked at by their lengths and streamed, never held: a stored pair may be long.
  DosDisk& disk = tav.host.Disk();
  bool same = active && compare;
  for (const FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const std::string stored = StoredFilePath(tav.store, entry, slot, part);
    // A missing stored file: the activation names it itself.
    if (stored.empty() || !FileFound(disk, stored)) return ActivationSurvey{};
    uint32_t size = 0;
    Check(disk.FileSize(stored, &size));
    constexpr uint64_t kSector = 512;
    survey.bytesNeeded += (size + kSector - 1) / kSector * kSector;
    if (same) {
      const std::string root =
          survey.bootDrive + (part == FilePart::Autoexec ? "AUTOEXEC.BAT" : "CONFIG.SYS");
      same = FileFound(disk, root);
      if (same) Check(disk.SameBytes(stored, root, &same));
    }
  }
  survey.alreadyActive = same;
  return survey;
}

// What the activation writes must be writable, and the new root files are written beside the
// old ones before those are freed: a drive, image or file that cannot be written, or a drive
// without room for both copies, is refused before anything is written.
void RefuseWhatCannotBeWritten(Tav& tav, const ActivationSurvey& survey) {
  if (survey.bootDrive.empty() || survey.bytesNeeded == 0) return;
  DosDisk& disk = tav.host.Disk();
  const std::string home = disk.CurrentDirectory();
  for (const char drive : {survey.bootDrive[0], home[0]}) {
    if (!disk.DriveWritable(drive)) {
      EndWithReason(tav, kCannotWriteStatus,
                    std::string("drive ") + drive +
                        ": cannot be written (a read-only disk image, file system or drive); "
                        "nothing was written");
    }
  }
  const std::string setupFile =
      (home.back() == '\\' ? home : home + "\\") + tav.store.setupFileName;
  for (const std::string& path :
       {survey.bootDrive + "AUTOEXEC.BAT", survey.bootDrive + "CONFIG.SYS", setupFile}) {
    uint8_t attributes = 0;
    if (!FileFound(disk, path)) continue;
    Check(disk.GetAttributes(path, &attributes));
    if ((attributes & attr::kReadOnly) != 0) {
      EndWithReason(tav, kCannotWriteStatus,
                    path + " is read-only and cannot be replaced; nothing was written");
    }
  }
  uint32_t free = 0;
  Check(tav.host.Disk().FreeSpace(survey.bootDrive[0], &free));
  if (free >= survey.bytesNeeded) return;
  EndWithReason(tav, kCannotWriteStatus,
                survey.bootDrive.substr(0, 2) + " has " + std::to_string(free) +
                    " bytes free; the new AUTOEXEC.BAT and CONFIG.SYS need " +
                    std::to_string(survey.bytesNeeded) +
                    " (they are written before the old ones are freed); nothing was written");
}

}  // namespace

void ActivateForScript(Tav& tav, const std::string& givenName, bool restart) {
  const std::string name = ConfigurationName(tav, givenName, "--activate");
  const ActivationSurvey survey = Survey(tav, name, !restart);
  // Run again on a machine already switched (a second playbook run): nothing to do, and no
  // restart, unless one is asked for.
  if (survey.alreadyActive && !restart) {
    tav.host.WriteLine(Host::Stream::kOutput, name + " is already active");
    EndProgram(0);
  }
  RefuseWhatCannotBeWritten(tav, survey);
  auto out = [&tav](const std::string& line) { tav.host.WriteLine(Host::Stream::kOutput, line); };

  NamedActivationReport report;
  report.notInstalled = [&tav] {
    EndWithReason(tav, kNotInstalledStatus, NotInstalledReason(tav));
  };
  report.selected = [](const std::string&) {};
  report.notFound = [&tav](const std::string& n) {
    EndWithReason(tav, kNoSuchConfigurationStatus,
                  "no configuration " + n + " in " + tav.store.setup.HomeDirectory() +
                      " (tav --list shows them)");
  };
  report.rootDiffers = [&tav](const std::vector<std::string>& mismatches) {
    std::string reason;
    for (const std::string& line : mismatches) reason += (reason.empty() ? "" : "; ") + line;
    EndWithReason(tav, kRootFilesDifferStatus,
                  reason + " (start TAV to reconcile the root files; nothing was written)");
  };
  report.passwordAccepted = [&tav, &name](const std::string& password) {
    tav.host.Prompt("Password for " + name + ": ");
    const std::string typed = ReadInputLine(tav);
    // A terminal echoes neither the password nor the Enter that ended it.
    tav.host.Prompt("\n");
    return typed == password;
  };
  report.passwordRefused = [&tav, &name] {
    EndWithReason(tav, kPasswordRefusedStatus, "the password for " + name + " was refused");
  };
  report.copying = out;
  report.flushFailed = [&tav](int code) {
    const char* text = StartFailureText(code);
    tav.host.WriteLine(Host::Stream::kError, "tav: Error In Flushing Cache: DOS Error #" +
                                                 std::to_string(code) +
                                                 (text != nullptr ? text : "") + " (" +
                                                 tav.store.setup.CacheFileName() + ")");
  };
  ActivateByFileName(tav, name, report);
}

}  // namespace bv
