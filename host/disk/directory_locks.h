// One program at a time on a home directory and a drive: the directory itself is locked with
// flock, exclusive and without waiting, for as long as the disk lives.
#pragma once

#include <cstdint>
#include <vector>

#include "host/disk/lock_holder.h"

namespace bv {

// The directories a disk has locked for the run, by device and inode, with their descriptors.
class DirectoryLocks {
 public:
  DirectoryLocks() = default;
  DirectoryLocks(const DirectoryLocks&) = delete;
  DirectoryLocks& operator=(const DirectoryLocks&) = delete;
  ~DirectoryLocks();
  // Locks the directory open as fd (read-only), which it takes over: 0 when held (already by
  // this disk, or a file system that keeps no locks), kBusyStatus when another program holds
  // it, with its holder; kAccessDenied when the directory cannot be looked at.
  int Lock(int fd, LockHolder* holder);

 private:
  struct Held {
    uint64_t device = 0, inode = 0;
    int fd = -1;
  };
  std::vector<Held> held_;
};

}  // namespace bv
