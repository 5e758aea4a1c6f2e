// make-demo-machine clears only what it made itself: a directory that is not empty and holds
// no marker of its own is refused, untouched. The machine it makes boots in a DOS emulator:
// the programs its AUTOEXEC.BAT starts are real DOS programs that return at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/disk/scratch_directory.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

class MakeDemoMachineE2e : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeScratchDirectory("bv-demo"); }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  ProgramRun Make(const std::string& machine) { return MakeDemoMachine(machine, dir_); }

  std::string dir_;
};

TEST_F(MakeDemoMachineE2e, AForeignDirectoryIsRefusedUntouched) {
  const std::string foreign = dir_ + "/photos";
  ASSERT_EQ(system(("mkdir " + ShellQuote(foreign)).c_str()), 0);
  WriteHostFile(foreign + "/holiday.jpg", "not a demo machine");
  ProgramRun run = Make(foreign);
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.err, "make-demo-machine: refusing to clear " + foreign +
                         ": it is not empty and is not a demo machine made here (no "
                         ".bootvane-demo-machine in it); nothing was changed\n");
  EXPECT_EQ(ReadHostFile(foreign + "/holiday.jpg"), "not a demo machine");

  // A file in place of the directory is refused as well.
  WriteHostFile(dir_ + "/file", "x");
  run = Make(dir_ + "/file");
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.err.find("it is not a directory"), std::string::npos) << run.err;
  EXPECT_EQ(ReadHostFile(dir_ + "/file"), "x");
}

TEST_F(MakeDemoMachineE2e, ItsOwnMachineIsMadeAfreshAndItsProgramsAreRealDosPrograms) {
  const std::string machine = dir_ + "/machine";
  ASSERT_EQ(Make(machine).status, 0);
  WriteHostFile(machine + "/c/LEFTOVER.TXT", "from the last session");
  ProgramRun again = Make(machine);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(std::filesystem::exists(machine + "/c/LEFTOVER.TXT"));
  EXPECT_NE(ReadHostFile(machine + "/.bootvane-demo-machine"), "");

  // Every program the configurations start: one RET byte.
  for (const char* program :
       {"DOS/MOUSE.COM", "DOS/DOSKEY.COM", "DOS/SMARTDRV.EXE", "NET/NET.COM", "WINDOWS/WIN.COM"}) {
    EXPECT_EQ(ReadHostFile(machine + "/c/" + program), "\xC3") << program;
  }
  // The active configuration's AUTOEXEC.BAT says which configuration it is.
  const std::string autoexec = ReadHostFile(machine + "/c/AUTOEXEC.BAT");
  EXPECT_EQ(autoexec.rfind("REM Default Configuration / AUTOEXEC.BAT\r\n"
                           "@ECHO OFF\r\n"
                           "ECHO Default Configuration\r\n",
                           0),
            0u)
      << autoexec;

  // An empty directory is taken as well.
  const std::string empty = dir_ + "/empty";
  ASSERT_EQ(system(("mkdir " + ShellQuote(empty)).c_str()), 0);
  EXPECT_EQ(Make(empty).status, 0);
}

// The demo's passwords are printed with its other lines, and the one printed opens the
// protected configuration; a wrong one is refused.
TEST_F(MakeDemoMachineE2e, ItsPasswordsArePrintedAndOpenTheirConfigurations) {
  const std::string machine = dir_ + "/machine";
  ProgramRun made = Make(machine);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string prefix =
      "The configuration GAMES (Games - Maximum Conventional Memory) "
      "has the password ";
  const size_t at = made.out.find(prefix);
  ASSERT_NE(at, std::string::npos) << made.out;
  const size_t end = made.out.find(".\n", at);
  ASSERT_NE(end, std::string::npos) << made.out;
  const std::string password = made.out.substr(at + prefix.size(), end - at - prefix.size());
  ASSERT_FALSE(password.empty());

  const std::vector<std::pair<std::string, std::string>> environment = {
      {"BOOTVANE_DRIVES", "C=" + machine + "/c"}};
  const std::string activate = ShellQuote(BuildPath("tav")) + " --activate GAMES";
  ProgramRun wrong = RunWithoutTerminal(activate, machine + "/c/TAV", environment,
                                        std::string("not") + password + "\n");
  EXPECT_EQ(wrong.status, 77) << wrong.err;
  ProgramRun right = RunWithoutTerminal(activate, machine + "/c/TAV", environment, password + "\n");
  EXPECT_EQ(right.status, 80) << right.err;
  EXPECT_NE(ReadHostFile(machine + "/c/AUTOEXEC.BAT").find("ECHO Games"), std::string::npos);
}

}  // namespace
}  // namespace bv::e2e
