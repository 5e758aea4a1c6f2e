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

}  // namespace
}  // namespace bv::e2e
