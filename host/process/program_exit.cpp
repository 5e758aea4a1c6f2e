/*
 * Turns the way a program ended into an ExitPlan, then carries that plan out. The three planners
 * only fill in the struct; CarryOut does the writing and the exec, and returns the status instead
 * of exiting, so ending the process is left to its caller.
 */
#include "host/process/program_exit.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

namespace bv {

ExitPlan PlanForEnd(const ProgramEnd& end) {
  ExitPlan plan;
  plan.status = end.code & 0xFF;  // DOS exit codes are one byte
  plan.line = end.line;
  return plan;
}

ExitPlan PlanForFailure(const RuntimeFailure& failure) {
  ExitPlan plan;
  plan.line = RuntimeErrorLine(failure);
  if (!failure.detail.empty()) plan.detail = "  " + failure.detail;
  plan.status = failure.number & 0xFF;
  return plan;
}

ExitPlan PlanForRestart(const RestartRequest& restart, const char* restartProgram) {
  ExitPlan plan;
  plan.line = restart.cold ? "Cold restart requested." : "Warm restart requested.";
  plan.status = restart.cold ? kColdRestartStatus : kWarmRestartStatus;
  // Null and empty both mean no restart program. Line and status are already set by now, because
  // CarryOut falls back on them when the exec fails.
  if (restartProgram != nullptr && restartProgram[0] != '\0') {
    plan.execProgram = restartProgram;
    plan.execArgument = restart.cold ? "cold" : "warm";
  }
  return plan;
}

int CarryOut(const ExitPlan& plan, const std::string& clearRow) {
  bool wrote = false;
  if (!plan.execProgram.empty()) {
    // A successful exec discards unflushed stdio buffers, so pending output has to go out first.
    std::fflush(stdout);
    char* argv[] = {const_cast<char*>(plan.execProgram.c_str()),
                    const_cast<char*>(plan.execArgument.c_str()), nullptr};
    execv(plan.execProgram.c_str(), argv);  // returns only when it failed
    int error = errno;
    std::fprintf(stderr, "%sCannot start the restart program %s: %s\n", clearRow.c_str(),
                 plan.execProgram.c_str(), strerror(error));
    std::fflush(stderr);
    wrote = true;
  }
  std::FILE* stream = plan.onStandardError ? stderr : stdout;
  std::fflush(stdout);
  for (const std::string* line : {&plan.line, &plan.detail}) {
    if (line->empty()) continue;
    std::fprintf(stream, "%s%s\n", clearRow.c_str(), line->c_str());
    wrote = true;
  }
  // Skipped when nothing was written, so a silent end adds no clearing of its own.
  if (wrote) std::fputs(clearRow.c_str(), stream);
  std::fflush(stream);
  std::fflush(stdout);
  return plan.status;
}

}  // namespace bv
