#include "host/disk/fat/lock_holders.h"

#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace bv {

namespace {

std::string CommandOf(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// One lock of /proc/locks: "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF".
struct ListedLock {
  std::string kind;  // FLOCK, OFDLCK, POSIX
  long pid = 0;
  unsigned major = 0, minor = 0;
  unsigned long inode = 0;
  std::string start, end;
};

// Each lock held (waiters left out) on the file.
template <typename Each>
void ForEachLockOn(dev_t device, ino_t inode, const Each& each) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, mode, access, file;
    ListedLock lock;
    if (!(fields >> number >> lock.kind) || lock.kind == "->") continue;  // a waiter
    if (!(fields >> mode >> access >> lock.pid >> file >> lock.start >> lock.end)) continue;
    if (std::sscanf(file.c_str(), "%x:%x:%lu", &lock.major, &lock.minor, &lock.inode) != 3) {
      continue;
    }
    if (lock.major == major(device) && lock.minor == minor(device) && lock.inode == inode) {
      each(lock);
    }
  }
}

// The locks on the file by kind: whether one is neither a flock lock nor an
// open-file-description lock of the whole file.
struct LockCounts {
  int flocks = 0, wholeOfdLocks = 0;
  bool other = false;
};

LockCounts CountLocksOn(dev_t device, ino_t inode) {
  LockCounts counts;
  ForEachLockOn(device, inode, [&](const ListedLock& lock) {
    if (lock.kind == "FLOCK") {
      ++counts.flocks;
    } else if (lock.kind == "OFDLCK" && lock.start == "0" && lock.end == "EOF") {
      ++counts.wholeOfdLocks;
    } else {
      counts.other = true;
    }
  });
  return counts;
}

}  // namespace

bool ForeignLockOn(dev_t device, ino_t inode) {
  const LockCounts counts = CountLocksOn(device, inode);
  return counts.other || counts.flocks > counts.wholeOfdLocks;
}

bool ThisSystemLockOn(dev_t device, ino_t inode) {
  const LockCounts counts = CountLocksOn(device, inode);
  // A program of this system takes its open-file-description lock before its flock one, so
  // one that is still taking them shows more of the first kind for a moment.
  return !counts.other && counts.flocks > 0 && counts.flocks <= counts.wholeOfdLocks;
}

LockHolder FlockHolderOf(dev_t device, ino_t inode, pid_t self) {
  LockHolder holder;
  ForEachLockOn(device, inode, [&](const ListedLock& lock) {
    if (holder.pid != 0 || lock.kind != "FLOCK" || lock.pid <= 0 || lock.pid == self) return;
    holder.pid = static_cast<int>(lock.pid);
    holder.command = CommandOf(holder.pid);
  });
  return holder;
}

}  // namespace bv
