// One program at a time on a home directory and a drive: the directory itself is locked with
// flock, exclusive and without waiting, for as long as the disk lives.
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
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/disk/dos_disk.h"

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

int DosDisk::LockForRun(const std::string& dosDirectory, LockHolder* holder) {
  *holder = LockHolder{};
  Resolved r;
  if (int error = Resolve(dosDirectory, &r)) return error;
  if (!r.exists || !r.isDirectory) return 3;
  if (r.readOnlyDrive) return 0;     // nothing there is ever changed
  if (r.image != nullptr) return 0;  // an image drive: the image itself is locked for the run
  int fd = -1;
  if (r.components.empty()) {
    const int rootFd = DriveRootFd(r.drive);
    if (rootFd >= 0) fd = openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    fd = open(r.hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) return DosErrorOf(errno, 3);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return 5;
  }
  for (const HeldLock& lock : locks_) {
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
  locks_.push_back(
      HeldLock{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), fd});
  return 0;
}

}  // namespace bv
