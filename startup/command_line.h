// The command-line requests of TAV: "-T" with a count-down, "/" with a configuration's file
// name. HandleCommandLine itself is declared in startup/handovers.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "program/tav.h"
#include "screen/screen.h"

namespace bv {

// The delayed timer of `seconds` (1 to 99); returns only when Enter was pressed, with
// RunInteractive set and the screen saved by HandleCommandLine (`commandLineScreen`, the
// whole screen) put back. The space bar or the end of the count-down ends the program.
void RunCountDown(Tav& tav, int seconds, const RegionBuffer& commandLineScreen);
// The "/" request; never returns (ends the program or restarts the computer).
[[noreturn]] void ActivateNamed(Tav& tav);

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
