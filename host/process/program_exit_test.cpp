/*
 * Checks the planners and the carrying out separately. The first test compares plans as plain
 * values, so no row of its table writes or execs anything; the second runs CarryOut for real, with
 * an exec that has to fail because success would replace the test process.
 */
#include "host/process/program_exit.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(ProgramExit, EveryEndHasItsLineAndStatus) {
  struct Case {
    const char* what;
    ExitPlan plan;
    std::string line;
    int status;
    std::string execProgram, execArgument;
  };
  // Segment and offset print as four hex digits each, so 0 and 0xF give 0000:000F. The rows with a
  // restart program still expect the line and status 80 or 81, which are what remains if the exec
  // fails.
  const std::vector<Case> cases = {
      {"orderly end", PlanForEnd(ProgramEnd{0}), "", 0, "", ""},
      {"end with a code", PlanForEnd(ProgramEnd{3}), "", 3, "", ""},
      {"end with a line", PlanForEnd(ProgramEnd{0, "Drive C: needs a file."}),
       "Drive C: needs a file.", 0, "", ""},
      {"run-time error", PlanForFailure(RuntimeFailure{100, 0x1A2B, 0x0C3D}),
       "Runtime error 100 at 1A2B:0C3D", 100, "", ""},
      {"run-time error 2", PlanForFailure(RuntimeFailure{2, 0, 0xF}),
       "Runtime error 2 at 0000:000F", 2, "", ""},
      {"warm restart", PlanForRestart(RestartRequest{false}, nullptr), "Warm restart requested.",
       80, "", ""},
      {"cold restart", PlanForRestart(RestartRequest{true}, nullptr), "Cold restart requested.", 81,
       "", ""},
      {"empty BOOTVANE_RESTART", PlanForRestart(RestartRequest{true}, ""),
       "Cold restart requested.", 81, "", ""},
      {"warm restart program", PlanForRestart(RestartRequest{false}, "/opt/dosbox/again"),
       "Warm restart requested.", 80, "/opt/dosbox/again", "warm"},
      {"cold restart program", PlanForRestart(RestartRequest{true}, "/opt/dosbox/again"),
       "Cold restart requested.", 81, "/opt/dosbox/again", "cold"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.plan.line, c.line) << c.what;
    EXPECT_EQ(c.plan.status, c.status) << c.what;
    EXPECT_EQ(c.plan.execProgram, c.execProgram) << c.what;
    EXPECT_EQ(c.plan.execArgument, c.execArgument) << c.what;
  }
}

TEST(ProgramExit, AFailedRestartExecStillEndsWithTheRestartStatus) {
  ExitPlan plan = PlanForRestart(RestartRequest{false}, "/no/such/restart/program");
  // Both streams are captured before the call, since the plan's line and the exec error go to
  // different ones.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = CarryOut(plan);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 80);
  // With the default empty clearRow the line arrives bare, and the exact match also shows that the
  // exec error stayed off standard output.
  EXPECT_EQ(out, "Warm restart requested.\n");
  EXPECT_NE(err.find("/no/such/restart/program"), std::string::npos) << err;
}

}  // namespace
}  // namespace bv
