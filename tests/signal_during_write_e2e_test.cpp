// TERM while `tav /WORK` copies a large pair to the root: whenever the signal comes, the
// process leaves no temporary file behind, the root holds one configuration or the other,
// and a run that the signal ended never reports an orderly end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/host_files.h"
#include "tests/tmux_session.h"

extern char** environ;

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

// Starts tav in the home directory with the command tail, no terminal; answers its pid.
pid_t StartTav(const std::string& drive, const std::string& argument) {
  const std::string program = BuildPath("tav");
  const std::string drives = "BOOTVANE_DRIVES=C=" + drive;
  std::vector<std::string> env{drives, "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program, arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The working directory is the home directory, so that the start finds TAV.CFG there.
  posix_spawn_file_actions_addchdir_np(&actions, (drive + "/TAV").c_str());
  pid_t pid = -1;
  const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -1;
}

TEST(SignalDuringWriteE2e, TermMidActivationLeavesNoTemporaryFile) {
  const std::string base = MakeTempDirectory("bv-term");
  std::string big, other;
  for (int i = 0; i < 24 * 1024 * 1024; ++i) big += static_cast<char>('A' + i % 23);
  for (int i = 0; i < 16 * 1024 * 1024; ++i) other += static_cast<char>('a' + i % 19);
  int killed = 0;
  for (int delay : {0, 1, 2, 4, 7, 10, 15, 20, 30, 45, 60, 90, 130, 200}) {
    SCOPED_TRACE(testing::Message() << "TERM after " << delay << " ms");
    const std::string machine = base + "/m" + std::to_string(delay);
    const std::string make = ShellQuote(BuildPath("make-demo-machine")) + " " +
                             ShellQuote(machine) + " " + ShellQuote(BuildPath("dist")) +
                             " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string c = machine + "/c";
    WriteHostFile(c + "/TAV/WORK.A02", big);
    WriteHostFile(c + "/TAV/WORK.C02", other);
    const std::string oldAutoexec = ReadHostFile(c + "/AUTOEXEC.BAT");
    const std::string oldConfig = ReadHostFile(c + "/CONFIG.SYS");

    const pid_t pid = StartTav(c, "/WORK");
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    EXPECT_EQ(TemporaryFiles(c), std::vector<std::string>{});
    const std::string autoexec = ReadHostFile(c + "/AUTOEXEC.BAT");
    const std::string config = ReadHostFile(c + "/CONFIG.SYS");
    const bool old = autoexec == oldAutoexec && config == oldConfig;
    const bool fresh = autoexec == big && config == other;
    EXPECT_TRUE(old || fresh) << "the root holds half of each configuration";
    if (WIFSIGNALED(status)) {
      ++killed;
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
    } else {
      // Done before the signal came: the restart status, and the new pair in the root.
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 80);
      EXPECT_TRUE(fresh);
    }
  }
  EXPECT_GT(killed, 0) << "no run was still going when its signal came";
  RemoveTree(base);
}

}  // namespace
}  // namespace bv::e2e
