// How the end of a program becomes what the user sees after it: the line written to the
// console once the terminal is restored, the exit status, or the host program a restart
// hands over to.
#pragma once

#include <string>

#include "host/process/program_end.h"

namespace bv {

struct ExitPlan {
  std::string line;          // written on a line of its own after the terminal is restored
  std::string detail;        // a second line under it ("" none)
  int status = 0;            // the process exit status
  std::string execProgram;   // a host program to exec instead of ending ("" none)
  std::string execArgument;  // its one argument
  // The lines go to standard error: a command's standard output carries its answer (a JSON
  // array, a diff), which a report must not break into.
  bool onStandardError = false;
};

ExitPlan PlanForEnd(const ProgramEnd& end);
// "Runtime error N at SSSS:OOOO", status N; the failure's detail, indented, under it.
ExitPlan PlanForFailure(const RuntimeFailure& failure);
// Exit status 80 (warm) or 81 (cold) with "Warm restart requested." / "Cold restart
// requested."; when restartProgram (BOOTVANE_RESTART) names a program, that program is
// exec'd with "warm" / "cold" instead, and the line and status stand if the exec fails.
ExitPlan PlanForRestart(const RestartRequest& restart, const char* restartProgram);

// Carries the plan out after the terminal is restored: writes the lines, execs the restart
// program if there is one (without a shell; a failure is reported on standard error), and
// answers the exit status. `clearRow` (the terminal's string that clears the rest of a row, ""
// when the output is no terminal) goes before every line and after the last, so that no line
// and no shell prompt shares its row with what the screen left there.
int CarryOut(const ExitPlan& plan, const std::string& clearRow = "");

}  // namespace bv
