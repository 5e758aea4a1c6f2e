#include "host/process/run_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "host/disk/disk_fixture.h"
#include "host/process/program_end.h"

namespace bv {
namespace {

using RunLockTest = DiskTest;

std::optional<ProgramBusy> BusyOf(DosDisk& disk, const std::string& directory) {
  try {
    HoldForRun(disk, directory);
  } catch (const ProgramBusy& busy) {
    return busy;
  }
  return std::nullopt;
}

// The descriptors of this process that name the host directory `path`, with their flags.
std::vector<int> DescriptorFlagsOn(const std::string& path) {
  std::vector<int> flags;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* e = fds != nullptr ? readdir(fds) : nullptr) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0 || std::string(target, static_cast<size_t>(n)) != path) continue;
    flags.push_back(fcntl(std::atoi(e->d_name), F_GETFD));
  }
  if (fds != nullptr) closedir(fds);
  return flags;
}

// A second program on the same home directory or drive is refused and told who holds it;
// the holder may hold again, and once it is gone the next one may.
TEST_F(RunLockTest, OneProgramAtATimeOnAHomeAndADrive) {
  MakeHostDir("c/TAV");
  MakeHostDir("c/OTHER");
  MakeHostDir("d");
  auto first = std::make_unique<DosDisk>("C=" + Host("c") + ";D=" + Host("d"), Host("c/TAV"));
  ASSERT_FALSE(BusyOf(*first, "C:\\TAV"));
  ASSERT_FALSE(BusyOf(*first, "C:\\TAV"));  // held already: nothing more happens
  EXPECT_EQ(DescriptorFlagsOn(Host("c/TAV")), std::vector<int>{FD_CLOEXEC});

  DosDisk second("C=" + Host("c") + ";D=" + Host("d"), Host("c/OTHER"));
  // Another home on the same drive: the drive is busy.
  std::optional<ProgramBusy> busy = BusyOf(second, "C:\\OTHER");
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->what, "drive C:");
  EXPECT_EQ(busy->holder.pid, getpid());
  EXPECT_EQ(BusyLine(*busy), "drive C: is in use by process " + std::to_string(getpid()) + " (" +
                                 busy->holder.command + "); try again when it has ended.");
  EXPECT_FALSE(busy->holder.command.empty());
  // Another drive is free.
  EXPECT_FALSE(BusyOf(second, "D:\\"));
  // Without a drive of its own the home directory itself still says who holds it.
  DosDisk third("T=" + Host("c/TAV"), Host("c/TAV"));
  busy = BusyOf(third, "T:\\");
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->what, "drive T:");

  first.reset();  // the program ends: the locks go with it
  EXPECT_FALSE(BusyOf(second, "C:\\OTHER"));
}

// A lock that cannot be taken for another reason than a holder (here a home directory its user
// may not read) ends the run in the run-time error report: it never goes on unheld.
TEST_F(RunLockTest, ALockThatCannotBeTakenEndsTheRunInsteadOfGoingOnUnheld) {
  MakeHostDir("c/TAV");
  // Others may pass through the test's directory and the drive, but not read the home.
  ASSERT_EQ(chmod(Host("").c_str(), 0711), 0);
  ASSERT_EQ(chmod(Host("c/TAV").c_str(), 0711), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A user of its own in a child: the tests run as root, whom no mode refuses.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    DosDisk disk("C=" + Host("c"), Host("c/TAV"));
    try {
      HoldForRun(disk, "C:\\TAV");
    } catch (const RuntimeFailure&) {
      _exit(1);
    } catch (const ProgramBusy&) {
      _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(Host("c/TAV").c_str(), 0755);
  chmod(Host("").c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 99) << "the child could not become another user";
  EXPECT_EQ(WEXITSTATUS(status), 1) << "0: the run went on unheld; 2: taken for a holder";
}

// Nothing is made on the drive for the lock, and a directory that does not exist yet (a
// destination INSTALL is to make) holds its drive alone.
TEST_F(RunLockTest, TheLockLeavesNothingOnTheDrive) {
  MakeHostDir("c");
  DosDisk disk("C=" + Host("c"), Host("c"));
  ASSERT_FALSE(BusyOf(disk, "C:\\TAV"));
  EXPECT_TRUE(HostNames("c").empty());
  DosDisk other("C=" + Host("c"), Host("c"));
  EXPECT_TRUE(BusyOf(other, "C:\\TAV"));
}

// A lock another kind of program took on the directory with flock (here: this test) is seen.
TEST_F(RunLockTest, AHolderOutsideTheDosMachineIsNamed) {
  MakeHostDir("c/TAV");
  const int fd = open(Host("c/TAV").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  DosDisk disk("C=" + Host("c"), Host("c/TAV"));
  std::optional<ProgramBusy> busy = BusyOf(disk, "C:\\TAV");
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->what, "C:\\TAV");
  EXPECT_EQ(busy->holder.pid, getpid());
  close(fd);
  EXPECT_FALSE(BusyOf(disk, "C:\\TAV"));
}

}  // namespace
}  // namespace bv
