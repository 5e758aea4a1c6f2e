// The programs started from a host directory that no drive holds, as a desktop launcher or an
// emulator's script starts them: BOOTVANE_CWD or BOOTVANE_PATH brings TAV to its home
// directory all the same (and without either TAV finds C:\TAV itself), BOOTVANE_CWD brings INSTALL
// to its distribution set, and a value that names no usable DOS directory is refused with one line
// and exit status 64 before the machine starts, leaving its files as they were. The machine is the
// demo machine: DEFAULT active, WORK and GAMES beside it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

class StartSettingsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-start");
    ProgramRun made = MakeDemoMachine(dir_ + "/m", dir_);
    ASSERT_EQ(made.status, 0) << made.err;
    c_ = dir_ + "/m/c";
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  // The program started in the test's own directory, outside every drive.
  ProgramRun Start(const std::string& program, const std::string& tail, Variables variables) {
    variables.insert(variables.begin(), {"BOOTVANE_DRIVES", "C=" + c_});
    return RunWithoutTerminal(ShellQuote(BuildPath(program)) + tail, dir_, variables);
  }

  std::string dir_, c_;
};

TEST_F(StartSettingsE2e, TheSettingsBringTavToItsHomeDirectory) {
  struct Case {
    std::string what;
    Variables variables;
    int status;
    std::string root;  // the stored AUTOEXEC.BAT the root holds afterwards
  };
  const std::vector<Case> cases = {
      // Started where there is no TAV.CFG, TAV looks for \TAV on the drives itself.
      {"neither: C:\\TAV found on the drive", {}, 80, "WORK.A02"},
      {"the start directory", {{"BOOTVANE_CWD", "C:\\TAV"}}, 80, "WORK.A02"},
      {"the start directory in small letters and slashes",
       {{"BOOTVANE_CWD", "c:/tav"}},
       80,
       "WORK.A02"},
      {"the start PATH", {{"BOOTVANE_PATH", "C:\\DOS;C:\\TAV"}}, 80, "WORK.A02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ProgramRun run = Start("tav", " /WORK", c.variables);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadHostFile(c_ + "/AUTOEXEC.BAT"), ReadHostFile(c_ + "/TAV/" + c.root)) << run.out;
  }
}

// INSTALL reads the distribution set from its current directory: the start directory names it.
TEST_F(StartSettingsE2e, InstallFindsItsSetInTheStartDirectory) {
  const std::string c = dir_ + "/fresh";
  ASSERT_EQ(std::system(("mkdir -p " + ShellQuote(c)).c_str()), 0);
  WriteHostFile(c + "/AUTOEXEC.BAT", "@ECHO OFF\r\n");
  WriteHostFile(c + "/CONFIG.SYS", "FILES=30\r\n");
  ProgramRun run = RunWithoutTerminal(
      ShellQuote(BuildPath("tav-install")), dir_,
      {{"BOOTVANE_DRIVES", "A=" + BuildPath("dist") + ";C=" + c}, {"BOOTVANE_CWD", "A:\\"}},
      "\n");  // Enter takes the destination C:\TAV
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Installation Has Been Completed."), std::string::npos) << run.out;
  EXPECT_EQ(ReadHostFile(c + "/TAV/TAV.EXE"), ReadHostFile(BuildPath("dist/TAV.EX_")));
}

TEST_F(StartSettingsE2e, UnusableValuesAreRefusedBeforeTheMachineStarts) {
  struct Case {
    Variables variables;
    std::string line;  // after the program's name
  };
  const std::vector<Case> cases = {
      {{{"BOOTVANE_CWD", "C:\\NOPE"}}, "BOOTVANE_CWD \"C:\\NOPE\": the directory does not exist"},
      {{{"BOOTVANE_CWD", "D:\\TAV"}},
       "BOOTVANE_CWD \"D:\\TAV\": drive D: is not mapped (BOOTVANE_DRIVES)"},
      {{{"BOOTVANE_CWD", "C:\\TAV"}, {"BOOTVANE_PATH", "C:\\DOS;TAV"}},
       "BOOTVANE_PATH entry \"TAV\": a DOS directory is its drive letter, a colon and the path "
       "from the drive's root (write C:\\TAV)"},
      {{{"BOOTVANE_PATH", "C:\\AUTOEXEC.BAT"}},
       "BOOTVANE_PATH entry \"C:\\AUTOEXEC.BAT\": this is not a directory"},
  };
  const std::string cfg = ReadHostFile(c_ + "/TAV/TAV.CFG");
  const std::string root = ReadHostFile(c_ + "/AUTOEXEC.BAT");
  for (const char* program : {"tav", "tav-install"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + ": " + c.line);
      ProgramRun run = Start(program, " /WORK", c.variables);
      EXPECT_EQ(run.status, 64);
      EXPECT_EQ(run.err, std::string(program) + ": " + c.line + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(ReadHostFile(c_ + "/TAV/TAV.CFG"), cfg);
      EXPECT_EQ(ReadHostFile(c_ + "/AUTOEXEC.BAT"), root);
    }
  }
}

}  // namespace
}  // namespace bv::e2e
