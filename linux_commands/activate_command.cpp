#include "linux_commands/activate_command.h"

#include <vector>

#include "activate/activate_by_name.h"
#include "activate/start_failure_text.h"
#include "host/process/linux_entry.h"
#include "linux_commands/command_support.h"
#include "program/status_numbers.h"

namespace bv {

std::string ReadInputLine(Tav& tav) {
  constexpr uint8_t kEnter = 13, kEsc = 27, kBackspace = 8;
  std::string line;
  for (;;) {
    const DosKey key = tav.host.ReadKey();
    if (key.ch == kEnter || key.ch == kEsc) return line;  // the end of input reads as Esc
    if (key.ch == kBackspace) {
      if (!line.empty()) line.pop_back();
    } else if (key.ch >= 32) {
      line += static_cast<char>(key.ch);
    }
  }
}

void ActivateForScript(Tav& tav, const std::string& givenName) {
  const std::string name = ConfigurationName(tav, givenName, "--activate");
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
