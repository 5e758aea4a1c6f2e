// An ending signal while TAV copies a large pair to the root, on the command line (`tav
// /WORK`) or on the main screen (Enter on WORK): whenever the signal comes, the process leaves
// no temporary file behind, the root holds one configuration or the other, TAV.CFG names the
// configuration the root holds (the signal waits until the record is written), and a run
// that the signal ended never reports an orderly end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/setup_record.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

namespace fs = std::filesystem;

// Names of files the DOS machine left under a host directory tree that are its temporary files.
std::vector<std::string> TemporaryFiles(const std::string& directory) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(directory)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".bootvane-", 0) == 0) found.push_back(e.path().string());
  }
  return found;
}

// Starts tav in the home directory with the command tail, no terminal, standard input from
// `input` (a host file); answers its pid.
pid_t StartTav(const std::string& drive, const std::string& argument,
               const std::string& input = "/dev/null") {
  std::vector<std::string> arguments;
  if (!argument.empty()) arguments.push_back(argument);
  // The working directory is the home directory, so that the start finds TAV.CFG there.
  return StartProgram("tav", arguments, {"BOOTVANE_DRIVES=C=" + drive, "PATH=/usr/bin:/bin"},
                      drive + "/TAV", input);
}

// The active configuration's extension that TAV.CFG records.
std::string RecordedAutoexecExt(const std::string& c) {
  SetupRecord record;
  const std::string bytes = ReadHostFile(c + "/TAV/TAV.CFG");
  if (bytes.size() < record.bytes.size()) return "";
  std::copy(bytes.begin(), bytes.begin() + record.bytes.size(), record.bytes.begin());
  return record.ActiveAutoexecExt();
}

struct SweepCount {
  int killed = 0;  // runs the signal ended
  int fresh = 0;   // runs that left the new pair in the root
  SweepCount& operator+=(const SweepCount& o) {
    killed += o.killed;
    fresh += o.fresh;
    return *this;
  }
};

// Runs the activation of WORK once per delay, signal `sig` that many milliseconds after the
// start.
SweepCount SignalSweep(const std::string& base, int sig, const std::vector<int>& delays,
                       bool onTheMainScreen) {
  std::string big, other;
  for (int i = 0; i < 24 * 1024 * 1024; ++i) big += static_cast<char>('A' + i % 23);
  for (int i = 0; i < 16 * 1024 * 1024; ++i) other += static_cast<char>('a' + i % 19);
  // Down to WORK, Enter: the activation, then the restart.
  const std::string keys = base + "/keys";
  WriteHostFile(keys, "\x1b[B\r");
  SweepCount count;
  for (int delay : delays) {
    SCOPED_TRACE(testing::Message() << strsignal(sig) << " after " << delay << " ms");
    const std::string machine = base + "/m" + std::to_string(sig) + "-" + std::to_string(delay);
    const std::string make = ShellQuote(BuildPath("make-demo-machine")) + " " +
                             ShellQuote(machine) + " " + ShellQuote(BuildPath("dist")) +
                             " >/dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0);
    const std::string c = machine + "/c";
    WriteHostFile(c + "/TAV/WORK.A02", big);
    WriteHostFile(c + "/TAV/WORK.C02", other);
    const std::string oldAutoexec = ReadHostFile(c + "/AUTOEXEC.BAT");
    const std::string oldConfig = ReadHostFile(c + "/CONFIG.SYS");
    const std::string oldExt = RecordedAutoexecExt(c);

    const pid_t pid = onTheMainScreen ? StartTav(c, "", keys) : StartTav(c, "/WORK");
    EXPECT_GT(pid, 0);
    if (pid <= 0) return count;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(pid, sig);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);

    EXPECT_EQ(TemporaryFiles(c), std::vector<std::string>{});
    const std::string autoexec = ReadHostFile(c + "/AUTOEXEC.BAT");
    const std::string config = ReadHostFile(c + "/CONFIG.SYS");
    const bool old = autoexec == oldAutoexec && config == oldConfig;
    const bool fresh = autoexec == big && config == other;
    EXPECT_TRUE(old || fresh) << "the root holds half of each configuration";
    if (fresh) ++count.fresh;
    // The setup record switched with the pair.
    EXPECT_EQ(RecordedAutoexecExt(c), fresh ? "A02" : oldExt);
    if (WIFSIGNALED(status)) {
      ++count.killed;
      EXPECT_EQ(WTERMSIG(status), sig);
    } else {
      // Done before the signal came: the restart status, and the new pair in the root.
      EXPECT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 80);
      EXPECT_TRUE(fresh);
    }
  }
  std::printf("%s%s: %zu runs, %d ended by the signal, %d with the new pair\n", strsignal(sig),
              onTheMainScreen ? " on the main screen" : " on the command line", delays.size(),
              count.killed, count.fresh);
  return count;
}

class SignalDuringWriteE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = MakeScratchDirectory("bv-term");
    // A QUIT dumps no core into the machine.
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  void TearDown() override { RemoveScratchDirectory(base_); }
  std::string base_;
};

TEST_F(SignalDuringWriteE2e, TermMidActivationLeavesNoTemporaryFile) {
  const SweepCount count =
      SignalSweep(base_, SIGTERM, {0, 1, 2, 4, 7, 10, 15, 20, 30, 45, 60, 90, 130, 200}, false);
  EXPECT_GT(count.killed, 0) << "no run was still going when its signal came";
  EXPECT_GT(count.fresh, 0) << "no run got as far as the copy";
}

TEST_F(SignalDuringWriteE2e, EveryEndingSignalWaitsForTheRecordOfTheNewPair) {
  SweepCount count;
  for (int sig : {SIGINT, SIGHUP, SIGQUIT}) {
    count += SignalSweep(base_, sig, {5, 20, 45, 90, 150}, false);
  }
  EXPECT_GT(count.killed, 0) << "no run was still going when its signal came";
  EXPECT_GT(count.fresh, 0) << "no run got as far as the copy";
}

TEST_F(SignalDuringWriteE2e, TermMidActivationOnTheMainScreen) {
  const SweepCount count =
      SignalSweep(base_, SIGTERM, {20, 40, 60, 80, 100, 130, 160, 200, 250, 300, 400}, true);
  EXPECT_GT(count.killed, 0) << "no run was still going when its signal came";
  EXPECT_GT(count.fresh, 0) << "no run got as far as the copy";
}

}  // namespace
}  // namespace bv::e2e
