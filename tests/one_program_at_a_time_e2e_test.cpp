// One program at a time on a home directory and a drive: TAV and INSTALL started while
// another program holds their home directory (INSTALL: its destination's drive) end with one
// line on standard error naming what is busy and who holds it, exit status 75, and nothing
// drawn or written; two `tav /NAME` started together never leave the root with half of each
// pair or TAV.CFG naming a configuration the root does not hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/setup_record.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

class OneProgramAtATimeE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = MakeScratchDirectory("bv-busy");
    const std::string make = ShellQuote(BuildPath("make-demo-machine")) + " " +
                             ShellQuote(base_ + "/m") + " " + ShellQuote(BuildPath("dist")) +
                             " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    c_ = base_ + "/m/c";
  }
  void TearDown() override {
    if (lock_ >= 0) close(lock_);
    RemoveScratchDirectory(base_);
  }
  // The test itself holds a directory, as another program would.
  void Hold(const std::string& directory) {
    lock_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(flock(lock_, LOCK_EX | LOCK_NB), 0);
  }
  std::vector<std::string> Environment() const {
    return {"BOOTVANE_DRIVES=C=" + c_, "PATH=/usr/bin:/bin"};
  }
  // The line a busy program writes, with the holder this test is.
  static std::string BusyLine(const std::string& program, const std::string& what) {
    return program + ": " + what + " is in use by process " + std::to_string(getpid()) + " (" +
           OwnCommand() + "); try again when it has ended.\n";
  }
  static std::string OwnCommand() {
    std::string name = ReadHostFile("/proc/self/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }
  std::string RecordedAutoexecExt() const {
    SetupRecord record;
    const std::string bytes = ReadHostFile(c_ + "/TAV/TAV.CFG");
    if (bytes.size() < record.bytes.size()) return "";
    std::copy(bytes.begin(), bytes.begin() + record.bytes.size(), record.bytes.begin());
    return record.ActiveAutoexecExt();
  }

  std::string base_, c_;
  int lock_ = -1;
};

TEST_F(OneProgramAtATimeE2e, TavFindingItsHomeHeldEndsWithStatus75AndOneLine) {
  Hold(c_ + "/TAV");
  const std::string autoexec = ReadHostFile(c_ + "/AUTOEXEC.BAT");
  const std::string setup = ReadHostFile(c_ + "/TAV/TAV.CFG");
  const ProgramRun run = RunWithoutTerminal(ShellQuote(BuildPath("tav")) + " /WORK", c_ + "/TAV",
                                            {{"BOOTVANE_DRIVES", "C=" + c_}});
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(run.err, BusyLine("tav", "C:\\TAV"));
  EXPECT_EQ(run.out, "");  // nothing drawn, not even the plain screen
  EXPECT_EQ(ReadHostFile(c_ + "/AUTOEXEC.BAT"), autoexec);
  EXPECT_EQ(ReadHostFile(c_ + "/TAV/TAV.CFG"), setup);
}

// The commands for scripts: --activate writes, so it is held off like TAV itself; --list,
// --diff and --check only look, so they run beside the program that holds the home.
TEST_F(OneProgramAtATimeE2e, OnlyTheCommandThatWritesIsHeldOff) {
  const auto run = [&](const std::string& arguments) {
    return RunWithoutTerminal(ShellQuote(BuildPath("tav")) + " " + arguments, c_ + "/TAV",
                              {{"BOOTVANE_DRIVES", "C=" + c_}});
  };
  // What the looking commands answer with nobody holding the home.
  const std::vector<std::string> looking = {"--list", "--diff", "--check WORK"};
  std::vector<ProgramRun> alone;
  for (const std::string& arguments : looking) alone.push_back(run(arguments));

  Hold(c_ + "/TAV");
  const std::string autoexec = ReadHostFile(c_ + "/AUTOEXEC.BAT");
  const std::string setup = ReadHostFile(c_ + "/TAV/TAV.CFG");
  const ProgramRun activate = run("--activate WORK");
  EXPECT_EQ(activate.status, 75);
  EXPECT_EQ(activate.err, BusyLine("tav", "C:\\TAV"));
  EXPECT_EQ(activate.out, "");
  for (size_t i = 0; i < looking.size(); ++i) {
    const ProgramRun beside = run(looking[i]);
    EXPECT_EQ(beside.status, alone[i].status) << looking[i] << ": " << beside.err;
    EXPECT_EQ(beside.out, alone[i].out) << looking[i];
    EXPECT_EQ(beside.err, alone[i].err) << looking[i];
  }
  EXPECT_EQ(ReadHostFile(c_ + "/AUTOEXEC.BAT"), autoexec);
  EXPECT_EQ(ReadHostFile(c_ + "/TAV/TAV.CFG"), setup);
}

// In a terminal the busy program leaves the terminal as it found it: the shell's lines and
// then the one line, no screen drawn or cleared.
TEST_F(OneProgramAtATimeE2e, ABusyTavDrawsNothingInTheTerminal) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  Hold(c_);  // the drive
  TmuxOptions o;
  o.command = "echo before; " + ShellQuote(BuildPath("tav")) + "; echo status $?";
  o.workingDirectory = c_ + "/TAV";
  o.environment = {{"BOOTVANE_DRIVES", "C=" + c_}};
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor("status 75"));
  const std::vector<std::string> rows = s.Capture();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "before");
  // The line, wrapped where the terminal is narrower than it, and then the shell again.
  std::string line;
  size_t row = 1;
  for (; row < rows.size() && rows[row] != "status 75"; ++row) line += rows[row];
  EXPECT_EQ(line + "\n", BusyLine("tav", "drive C:"));
  EXPECT_LE(row, 3u);
}

TEST_F(OneProgramAtATimeE2e, InstallFindingItsDestinationDriveHeldWritesNothingThere) {
  Hold(c_);
  const std::string dist = BuildPath("dist");
  // Enter at the destination C:\TAV offered.
  const ProgramRun run =
      RunWithoutTerminal(ShellQuote(BuildPath("tav-install")), dist,
                         {{"BOOTVANE_DRIVES", "A=" + dist + ";C=" + c_}}, std::string("\r"));
  EXPECT_EQ(run.status, 75);
  EXPECT_NE(run.err.find(BusyLine("tav-install", "drive C:")), std::string::npos) << run.err;
  EXPECT_EQ(ReadHostFile(c_ + "/TAV/TAV.CFG").size(), kSetupRecordSize);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(c_ + "/TAV")) {
    const std::string name = e.path().filename().string();
    EXPECT_EQ(name.find(".bootvane-"), std::string::npos) << name;
  }
}

// Two activations started together, again and again: each ends with the restart (80) or as
// busy (75, with its line); afterwards the root holds one whole configuration and TAV.CFG
// names it.
TEST_F(OneProgramAtATimeE2e, TwoActivationsAtOnceNeverMixThePair) {
  std::string big, other;
  for (int i = 0; i < 8 * 1024 * 1024; ++i) big += static_cast<char>('A' + i % 23);
  for (int i = 0; i < 6 * 1024 * 1024; ++i) other += static_cast<char>('a' + i % 19);
  WriteHostFile(c_ + "/TAV/WORK.A02", big);
  WriteHostFile(c_ + "/TAV/WORK.C02", other);
  const std::string defaultA = ReadHostFile(c_ + "/TAV/DEFAULT.A01");
  const std::string defaultC = ReadHostFile(c_ + "/TAV/DEFAULT.C01");
  constexpr int kRounds = 20;
  int busy = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const std::string err[2] = {base_ + "/err0", base_ + "/err1"};
    const pid_t work = StartProgram("tav", {"/WORK"}, Environment(), c_ + "/TAV", "/dev/null",
                                    "/dev/null", err[0]);
    const pid_t back = StartProgram("tav", {"/DEFAULT"}, Environment(), c_ + "/TAV", "/dev/null",
                                    "/dev/null", err[1]);
    ASSERT_GT(work, 0);
    ASSERT_GT(back, 0);
    int statuses[2] = {0, 0};
    ASSERT_EQ(waitpid(work, &statuses[0], 0), work);
    ASSERT_EQ(waitpid(back, &statuses[1], 0), back);
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(WIFEXITED(statuses[i]));
      const int status = WEXITSTATUS(statuses[i]);
      EXPECT_TRUE(status == 80 || status == 75) << status;
      if (status == 75) {
        ++busy;
        EXPECT_TRUE(std::regex_match(
            ReadHostFile(err[i]),
            std::regex("tav: (C:\\\\TAV|drive C:) is in use by process [0-9]+ \\(tav\\); try "
                       "again when it has ended\\.\n")))
            << ReadHostFile(err[i]);
      }
    }
    const std::string autoexec = ReadHostFile(c_ + "/AUTOEXEC.BAT");
    const std::string config = ReadHostFile(c_ + "/CONFIG.SYS");
    const bool isWork = autoexec == big && config == other;
    const bool isDefault = autoexec == defaultA && config == defaultC;
    ASSERT_TRUE(isWork || isDefault) << "the root holds half of each configuration";
    EXPECT_EQ(RecordedAutoexecExt(), isWork ? "A02" : "A01");
  }
  std::printf("%d rounds of two activations at once: %d of the %d runs found the other busy\n",
              kRounds, busy, 2 * kRounds);
  EXPECT_GT(busy, 0) << "the two runs never met";
}

}  // namespace
}  // namespace bv::e2e
