// How a command for scripts ends when the disk fails it: the commands end only with the
// statuses their table lists, never with a DOS error number, so a script can tell a drive it
// cannot write from a failing one. The one line on standard error names the operation, the DOS
// path and the DOS error, as the run-time error report's second line does.
#pragma once

#include <functional>

#include "activate/tav.h"

namespace bv {

// Runs `command`; a run-time error it ends with becomes one line and a status of the table:
// kCannotWriteStatus for a change the disk refused (access denied: a read-only drive, image or
// file), kInputOutputStatus for any other failed operation, kInternalFailureStatus when memory
// ran out or the program failed inside. Every other end (ProgramEnd, a restart, a busy
// home directory) passes through; a command that returns ends with kUnusableSettingStatus.
[[noreturn]] void RunWithCommandStatuses(Tav& tav, const std::function<void()>& command);

}  // namespace bv
