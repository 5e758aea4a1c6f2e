// The Linux entry of both programs, run as a script runs them: an unusable BOOTVANE_DRIVES
// entry is refused with one line and exit status 64 before the DOS machine starts, and the
// machine's files stay as they were; --help and --version are answered on standard output.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/disk/scratch_directory.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

class LinuxEntryE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-entry");
    ASSERT_EQ(system(("mkdir -p " + ShellQuote(dir_ + "/c/TAV")).c_str()), 0);
    // A setup file whose HomeDirectory a start on the wrong drive would rewrite.
    SetupRecord setup;
    setup.SetBootDrive("C:\\");
    setup.SetHomeDirectory("C:\\TAV");
    setup.SetRunCount(5);
    WriteStoreFiles(dir_ + "/c/TAV", setup, std::vector<ConfigEntry>(20));
    cfg_ = ReadHostFile(dir_ + "/c/TAV/TAV.CFG");
    cfgTime_ = ModificationTime(dir_ + "/c/TAV/TAV.CFG");
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  std::string dir_;
  std::string cfg_;
  struct timespec cfgTime_ {};
};

struct RefusedMap {
  const char* drives;  // "@" stands for the test's drive C: directory
  const char* entry;   // the entry the line names
  const char* problem;
};

std::string Expand(const std::string& text, const std::string& c) {
  std::string out;
  for (char ch : text) out += ch == '@' ? c : std::string(1, ch);
  return out;
}

TEST_F(LinuxEntryE2e, UnusableDriveMapEntriesAreRefusedBeforeTheMachineStarts) {
  const RefusedMap cases[] = {
      {"C=m3/c", "C=m3/c", "the directory must be an absolute path (start with /)"},
      {"C=~/dos/c", "C=~/dos/c",
       "~ is not expanded here: write the home directory out in full (start with /)"},
      {"C@", "C@",
       "there is no = between the drive letter and the directory (write C=/home/ann/dos/c)"},
      {"C:@", "C:@", "a drive letter is followed by =, not by a colon (write C=@)"},
      {"C=@;c=/tmp", "c=/tmp", "drive C: is mapped twice"},
      {"C=@;D=@/missing", "D=@/missing", "the directory does not exist"},
      {"CD=@", "CD=@", "a drive is one letter, A to Z, before the ="},
  };
  const std::string c = dir_ + "/c";
  for (const char* program : {"tav", "tav-install"}) {
    for (const RefusedMap& refused : cases) {
      const std::string drives = Expand(refused.drives, c);
      SCOPED_TRACE(std::string(program) + " with BOOTVANE_DRIVES=" + drives);
      // Started in TAV's home directory with a request, as a boot script starts it.
      ProgramRun run = RunWithoutTerminal(ShellQuote(BuildPath(program)) + " /WORK", c + "/TAV",
                                          {{"BOOTVANE_DRIVES", drives}});
      EXPECT_EQ(run.status, 64);
      EXPECT_EQ(run.err, std::string(program) + ": BOOTVANE_DRIVES entry \"" +
                             Expand(refused.entry, c) + "\": " + Expand(refused.problem, c) + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(ReadHostFile(c + "/TAV/TAV.CFG"), cfg_);
      EXPECT_TRUE(SameTime(ModificationTime(c + "/TAV/TAV.CFG"), cfgTime_));
    }
  }
}

TEST_F(LinuxEntryE2e, HelpAndVersionAreAnsweredWithoutStartingTheMachine) {
  struct Expected {
    const char* program;
    const char* usage;
  };
  for (const Expected& e : {Expected{"tav", "Usage: tav [/NAME | -Tn]\n"},
                            Expected{"tav-install", "Usage: tav-install\n"}}) {
    SCOPED_TRACE(e.program);
    const std::string path = ShellQuote(BuildPath(e.program));
    // Even with an unusable drive map: the question is answered before anything is checked.
    ProgramRun help = RunWithoutTerminal(path + " --help", dir_, {{"BOOTVANE_DRIVES", "C=rel"}});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind(e.usage, 0), 0u) << help.out;
    for (const char* topic :
         {"BOOTVANE_DRIVES", "BOOTVANE_CWD", "BOOTVANE_PATH", "BOOTVANE_RESTART", "NO_COLOR",
          "80, 81", "Runtime error N", "101 disk write error", "tav(1)"}) {
      EXPECT_NE(help.out.find(topic), std::string::npos) << topic << "\n" << help.out;
    }
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80u) << "wider than a terminal: " << line;
    }

    ProgramRun version = RunWithoutTerminal(path + " --version", dir_);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(e.program) + " (Bootvane v2.62)\n");
    EXPECT_EQ(version.err, "");
  }
  EXPECT_EQ(ReadHostFile(dir_ + "/c/TAV/TAV.CFG"), cfg_);
}

// Any other argument is TAV's own: "-help" is a request TAV refuses on its own screen.
TEST_F(LinuxEntryE2e, OtherArgumentsReachTheProgramsCommandLine) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
  TmuxOptions o;
  o.command = ShellQuote(BuildPath("tav")) + " -help";
  o.workingDirectory = dir_ + "/c/TAV";
  o.environment = {{"BOOTVANE_DRIVES", "C=" + dir_ + "/c"}};
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(s.Row(3), "Invalid Parameters. Cannot execute desired command.") << s.Screen();
}

}  // namespace
}  // namespace bv::e2e
