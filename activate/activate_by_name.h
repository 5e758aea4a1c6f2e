// The activation of a configuration named by its file name, without the main screen: "/NAME" on
// the command-line screen and "tav --activate NAME" in plain lines take the same road and tell
// what happens each in its own way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "activate/tav.h"

namespace bv {

// How an activation by a configuration's file name tells what it does: "/NAME" on the DOS
// screen, "tav --activate NAME" in plain lines with exit statuses of its own. Each of the
// refusals ends the program (it does not return).
struct NamedActivationReport {
  std::function<void()> notInstalled;                     // no TAV.CFG in the current directory
  std::function<void(const std::string& name)> selected;  // the name looked for
  std::function<void(const std::string& name)> notFound;  // no used slot of that file name
  // The root files are not the active configuration's: one line for each part that differs,
  // "C:\TAV\DEFAULT.A01 Does Not Match C:\AUTOEXEC.BAT"; nothing has been written.
  std::function<void(const std::vector<std::string>& mismatches)> rootDiffers;
  std::function<bool(const std::string& password)> passwordAccepted;
  std::function<void()> passwordRefused;
  std::function<void(const std::string& line)> copying;  // "Copying C:\TAV\WORK.A02 to ..."
  // The cache program could not be started (its DOS error); the restart follows.
  std::function<void(int dosError)> flushFailed;
};

// The activation of the configuration whose file name is `name`: the installation check, the
// store opened, the slot found, the root check against the active configuration, the
// password, both root files switched as one, the active configuration recorded, and the
// cache flush and restart. Never returns.
[[noreturn]] void ActivateByFileName(Tav& tav, const std::string& name,
                                     const NamedActivationReport& report);

}  // namespace bv
