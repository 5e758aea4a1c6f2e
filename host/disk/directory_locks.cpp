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
#include <unistd.h>

#include <cerrno>

#include "host/disk/fat/lock_holders.h"
#include "program/status_numbers.h"

namespace bv {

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
    *holder = FlockHolderOf(st.st_dev, st.st_ino);
    return kBusyStatus;
  }
  held_.push_back(Held{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), fd});
  return 0;
}

}  // namespace bv
