// The locks of the directories a disk holds for the run.
//
// Why flock on the directory and not a lock on TAV.CFG: every write replaces TAV.CFG by a
// rename, so a lock on the file's inode would lapse with the program's first write while
// the directory that holds it stays the same; a directory can only be opened for reading,
// and only flock gives an exclusive lock on such a descriptor. A flock, like an
// open-file-description lock, belongs to the open file description: it goes when the process
// ends however it ends, closing another descriptor of the same directory does not release
// it, and the descriptor is closed on exec, so the editor and the cache program never hold
// it. /proc/locks names the process that took a flock (an open-file-description lock shows
// -1 there). Nothing is created on the drive.
#include "host/disk/directory_locks.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "program/status_numbers.h"

namespace bv {

namespace {

// The process /proc/locks names for the flock on the file (device, inode); 0 when none.
int FlockHolder(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    long pid = 0;
    if (!(fields >> number >> kind) || kind == "->") continue;  // a waiter, not a holder
    if (kind != "FLOCK" || !(fields >> mode >> access >> pid >> file)) continue;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3) continue;
    if (major == major(st.st_dev) && minor == minor(st.st_dev) && inode == st.st_ino) {
      return pid > 0 ? static_cast<int>(pid) : 0;
    }
  }
  return 0;
}

std::string CommandOf(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

DirectoryLocks::~DirectoryLocks() {
  for (const Held& lock : held_) close(lock.fd);
}

int DirectoryLocks::Lock(int fd, LockHolder* holder) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return kAccessDenied;
  }
  for (const Held& lock : held_) {
    if (lock.device == st.st_dev && lock.inode == st.st_ino) {
      close(fd);
      return 0;
    }
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error != EWOULDBLOCK && error != EINTR) return 0;  // a file system that keeps no locks
    holder->pid = FlockHolder(st);
    if (holder->pid != 0) holder->command = CommandOf(holder->pid);
    return kBusyStatus;
  }
  held_.push_back(Held{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), fd});
  return 0;
}

}  // namespace bv
