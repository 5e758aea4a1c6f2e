/*
 * Runs a command and turns a run-time failure or exhausted memory into one reason line with one
 * exit status, while other exceptions pass through uncaught. After the try block an empty reason
 * has one meaning: the command returned.
 */
#include "linux_commands/command_failure.h"

#include <new>
#include <string>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "linux_commands/command_support.h"
#include "program/status_numbers.h"

namespace bv {

void RunWithCommandStatuses(Tav& tav, const std::function<void()>& command) {
  std::string reason;
  int status = kInputOutputStatus;
  try {
    command();
  } catch (const RuntimeFailure& failure) {
    const DosDisk& disk = tav.host.Disk();
    reason = ReportDetail(failure, disk);
    if (failure.number == kHeapOverflow || failure.number == kUnexpectedFailure) {
      status = kInternalFailureStatus;
    } else if (failure.number == kAccessDenied) {
      status = kCannotWriteStatus;
      reason += " (a read-only drive, disk image or file)";
    }
    // A failure with no detail still needs a reason, or it would be taken below for a command that
    // returned.
    if (reason.empty()) reason = RuntimeErrorLine(failure);
  } catch (const std::bad_alloc&) {
    status = kInternalFailureStatus;
    reason = "out of memory";
  }
  // The command ends itself; one that returns is a wrong parameter.
  if (reason.empty()) EndProgram(kUnusableSettingStatus);
  EndWithReason(tav, status, reason);
}

}  // namespace bv
