// TERM and KILL at random moments of a real INSTALL upgrading each release family, run as a
// script runs it (keys from standard input, no terminal): after the signal a second INSTALL
// without one completes the upgrade, and the installation equals the one an unstopped run
// gives, file by file. The runs of one family go side by side (the upgrade mostly waits in its
// one-second pauses), each in a machine of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/disk/dos_disk.h"
#include "host/disk/scratch_directory.h"
#include "install/old_release_fixture.h"
#include "store/config_list.h"
#include "store/config_pair.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Upgrades an old home directory once undisturbed, then in twelve parallel copies, six for each
// signal, that are stopped at random moments and upgraded again. Sweep drives this: Place lays out
// a machine, StartInstall and Wait run the program, Installation turns the home directory into a
// map of names to bytes, and Differences compares that map with the undisturbed one. The threads
// share the key file, the distribution set and the expected map, which they only read; each writes
// to its own machine directory and its own Outcome. The gtest checks on the outcomes wait until
// all threads have been joined.
constexpr int kRunsPerSignal = 6;

// Starts INSTALL from drive A: with the keys on standard input; answers its pid.
pid_t StartInstall(const std::string& machine, const std::string& distribution,
                   const std::string& keys) {
  const std::string program = BuildPath("tav-install");
  std::vector<std::string> env{"BOOTVANE_DRIVES=A=" + distribution + ";C=" + machine + "/c",
                               "PATH=/usr/bin:/bin"};
  // envp holds pointers into the strings of env, so env must not change or go away before
  // posix_spawn returns. The closing null pointer marks the end of the list.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they were added, before the program starts.
  // The change of directory comes last, so the paths to open are still resolved from the test's
  // own directory.
  posix_spawn_file_actions_addopen(&actions, 0, keys.c_str(), O_RDONLY, 0);
  // Append mode keeps the first run's output when the second run opens the same file, so a failure
  // message shows both.
  posix_spawn_file_actions_addopen(&actions, 1, (machine + "/out").c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, distribution.c_str());
  pid_t pid = -1;
  const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number rather than setting errno, and pid has no dependable value
  // after a failure, hence the explicit -1.
  return result == 0 ? pid : -1;
}

// Returns the raw wait status, to be taken apart with WIFEXITED, WIFSIGNALED and the like, not an
// exit code. The -1 of a failed wait counts as neither exited nor signalled, so the checks in
// Sweep reject it.
int Wait(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid ? status : -1;
}

// Each machine gets the same bytes, so any later difference in content comes from the runs of
// INSTALL. The modification times do differ between machines.
void Place(const std::string& machine, const old_release::Release& release) {
  fs::create_directories(machine + "/c/TAV");
  fs::create_directories(machine + "/c/DOS");
  WriteHostFile(machine + "/c/AUTOEXEC.BAT", "@ECHO OFF\r\n");
  WriteHostFile(machine + "/c/CONFIG.SYS", "FILES=30\r\n");
  for (const auto& [name, bytes] : release.files) WriteHostFile(machine + "/c/TAV/" + name, bytes);
}

// The home directory file by file; the list's sizes and stamps are checked against the stored
// files as they are now and then left out (a file rewritten later carries a later time).
Files Installation(const std::string& machine, std::vector<std::string>* problems) {
  const std::string home = machine + "/c/TAV";
  Files files;
  for (const auto& e : fs::directory_iterator(home)) {
    files[e.path().filename().string()] = ReadHostFile(e.path().string());
  }
  auto list = files.find("TAV.DAT");
  // A missing or wrongly sized list is handed back as it is; Differences then reports it against
  // the reference. The size must be right before entries are cut out of it.
  if (list == files.end() || list->second.size() != 20 * kConfigEntrySize) return files;
  for (int n = 0; n < kSlotCount; ++n) {
    ConfigEntry e;
    std::copy_n(list->second.begin() + n * kConfigEntrySize, kConfigEntrySize, e.bytes.begin());
    // A slot without a description has no stored files to look up and goes back unchanged.
    if (!e.Description().empty()) {
      for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
        const std::string name = StoredFileName(e, part);
        const struct timespec t = ModificationTime(home + "/" + name);
        const DosStamp stamp = StampFromHostTime(t.tv_sec, t.tv_nsec);
        const bool a = part == FilePart::Autoexec;
        if ((a ? e.AutoexecSize() : e.ConfigSize()) != ReadHostFile(home + "/" + name).size() ||
            (a ? e.AutoexecTime() : e.ConfigTime()) != StampTimeText(stamp) ||
            (a ? e.AutoexecDate() : e.ConfigDate()) != StampDateText(stamp)) {
          problems->push_back("the list's size or stamp of " + name + " is not the file's");
        }
      }
      // Only the copy in the map is changed, not TAV.DAT on disk. With the same dashes in both
      // maps, the entries compare equal even though the files were written at different times; the
      // sizes stay in the comparison.
      e.SetAutoexecTime("--------");
      e.SetConfigTime("--------");
      e.SetAutoexecDate("--------");
      e.SetConfigDate("--------");
    }
    std::copy(e.bytes.begin(), e.bytes.end(), list->second.begin() + n * kConfigEntrySize);
  }
  return files;
}

// The first pass finds what is missing or changed, the second what only the new installation has,
// such as a temporary file that was not removed.
std::vector<std::string> Differences(const Files& now, const Files& expected) {
  std::vector<std::string> differences;
  for (const auto& [name, bytes] : expected) {
    auto it = now.find(name);
    if (it == now.end()) {
      differences.push_back(name + " is missing");
    } else if (it->second != bytes) {
      differences.push_back(name + " differs");
    }
  }
  for (const auto& [name, bytes] : now) {
    if (!expected.count(name)) differences.push_back(name + " is left over");
  }
  return differences;
}

// One interrupted run, filled in by its thread and read after the join. The statuses stay -1 if
// INSTALL could not be started, which fails the checks on them.
struct Outcome {
  int signal = 0;
  int delayMs = 0;
  int firstStatus = -1, secondStatus = -1;
  std::string output;
  std::vector<std::string> problems;
};

class InstallSignalE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = MakeScratchDirectory("bv-install-signal");
    // The build's distribution set; INSTALL itself is started from the build tree.
    fs::create_directories(base_ + "/a");
    for (const auto& e : fs::directory_iterator(BuildPath("dist"))) {
      const std::string name = e.path().filename().string();
      if (name != "INSTALL.EXE") fs::copy(e.path(), base_ + "/a/" + name);
    }
  }
  void TearDown() override { RemoveScratchDirectory(base_); }

  void Sweep(const old_release::Release& release) {
    SCOPED_TRACE(release.what);
    const std::string keys = base_ + "/keys";
    // The first return accepts the destination path; the digit and the second return answer the
    // version selection. Choice 3 gives "\r3\r".
    WriteHostFile(keys, "\r" + std::to_string(release.choice) + "\r");

    // The unstopped upgrade, and how long it takes.
    const std::string reference = base_ + "/reference";
    Place(reference, release);
    const auto started = std::chrono::steady_clock::now();
    const int status = Wait(StartInstall(reference, base_ + "/a", keys));
    const int took = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - started)
                                          .count());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadHostFile(reference + "/out");
    std::vector<std::string> problems;
    const Files expected = Installation(reference, &problems);
    // The reference must agree with itself before other installations are measured against it.
    ASSERT_EQ(problems, std::vector<std::string>{});

    const unsigned seed = std::random_device{}();
    RecordProperty("seed", static_cast<int>(seed));
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // Both ends are included: if the undisturbed run took 5000 ms, a delay may be anything from 0
    // to 5000. A repeated seed therefore gives the same delays only with the same measured time.
    std::uniform_int_distribution<int> moment(0, took);
    // All delays are drawn before a thread starts, so the generator is not shared. The vector also
    // has its final size by then, which keeps each thread's reference into it valid.
    std::vector<Outcome> outcomes;
    for (int sig : {SIGTERM, SIGKILL}) {
      for (int i = 0; i < kRunsPerSignal; ++i) {
        Outcome o;
        o.signal = sig;
        o.delayMs = moment(random);
        outcomes.push_back(o);
      }
    }

    std::vector<std::thread> runs;
    for (size_t k = 0; k < outcomes.size(); ++k) {
      // k is captured by value because the loop goes on changing it; the other locals are captured
      // by reference and outlive the threads, which are joined below.
      runs.emplace_back([&, k] {
        Outcome& o = outcomes[k];
        const std::string machine = base_ + "/m" + std::to_string(k);
        Place(machine, release);
        const pid_t pid = StartInstall(machine, base_ + "/a", keys);
        // As a target of kill, -1 means every process the user may signal and 0 the test's own
        // process group.
        if (pid <= 0) {  // never a signal to a pid that is not ours
          o.problems.push_back("INSTALL could not be started");
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(o.delayMs));
        // If INSTALL has already ended, it stays a zombie until Wait collects it, so its pid
        // cannot have passed to another process.
        kill(pid, o.signal);
        // The first run must be gone before the second starts, or two INSTALLs would work on the
        // same home directory.
        o.firstStatus = Wait(pid);
        o.secondStatus = Wait(StartInstall(machine, base_ + "/a", keys));
        o.output = ReadHostFile(machine + "/out");
        const Files now = Installation(machine, &o.problems);
        for (const std::string& d : Differences(now, expected)) o.problems.push_back(d);
        RemoveScratchDirectory(machine);
      });
    }
    for (std::thread& t : runs) t.join();

    int stopped = 0;
    for (const Outcome& o : outcomes) {
      SCOPED_TRACE(testing::Message() << (o.signal == SIGTERM ? "TERM" : "KILL") << " after "
                                      << o.delayMs << " ms of " << took);
      if (WIFSIGNALED(o.firstStatus)) {
        ++stopped;
        // A crash would show another signal here. INSTALL also has to end by TERM itself; catching
        // it and exiting with a nonzero code fails the other branch.
        EXPECT_EQ(WTERMSIG(o.firstStatus), o.signal);
      } else {
        // Done before the signal came.
        EXPECT_TRUE(WIFEXITED(o.firstStatus) && WEXITSTATUS(o.firstStatus) == 0) << o.output;
      }
      EXPECT_TRUE(WIFEXITED(o.secondStatus) && WEXITSTATUS(o.secondStatus) == 0) << o.output;
      EXPECT_EQ(o.problems, std::vector<std::string>{}) << o.output;
    }
    std::printf(
        "%s: %zu runs stopped by TERM or KILL at random moments of %d ms (%d still "
        "going when the signal came), each completed by a second run\n",
        release.what.c_str(), outcomes.size(), took, stopped);
    // If every run had finished before its signal, the checks above would pass without a single
    // interrupted upgrade.
    EXPECT_GT(stopped, 0) << "no run was still going when its signal came";
  }

  std::string base_;
};

// Each test has its own fixture object and so its own base_, which lets the families reuse the
// names reference and m0 to m11.
TEST_F(InstallSignalE2e, AV26UpgradeStoppedByASignalIsCompletedByTheNextRun) {
  Sweep(old_release::V26());
}

TEST_F(InstallSignalE2e, AV20ToV25UpgradeStoppedByASignalIsCompletedByTheNextRun) {
  Sweep(old_release::V2());
}

TEST_F(InstallSignalE2e, AV10ToV12UpgradeStoppedByASignalIsCompletedByTheNextRun) {
  Sweep(old_release::V1());
}

}  // namespace
}  // namespace bv::e2e
