// Who holds a lock on a file, as the kernel lists it in /proc/locks: the refusal of a busy
// home directory, drive or disk image names the process, not just "another program".
#pragma once

#include <sys/types.h>

#include "host/disk/lock_holder.h"

namespace bv {

// The process that holds a flock(2) lock on the file (device, inode), other than `self`; pid
// 0 when none can be named (an open-file-description lock shows no process in /proc/locks).
LockHolder FlockHolderOf(dev_t device, ino_t inode, pid_t self = 0);

// Whether a program that is not of this system holds a lock on the file. The programs of this
// system lock an image whole, with an open-file-description lock and a flock lock both; any
// other lock (a process-owned fcntl lock, a lock of a few bytes as QEMU takes them, a flock
// without its open-file-description lock) is another program's, which refuses this one even
// where the kernel would let a shared lock beside it.
bool ForeignLockOn(dev_t device, ino_t inode);

// Whether a program of this system holds the file, and no other program holds a lock on it:
// both of its locks there, nothing else.
bool ThisSystemLockOn(dev_t device, ino_t inode);

}  // namespace bv
