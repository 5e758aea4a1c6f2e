// The lock of a disk image for a run, with both an open-file-description lock and a flock(2)
// lock (some programs take only the one kind, some only the other). A program holds it shared
// while it only reads and exclusive only while it writes, so the commands that only look answer
// beside a running TAV, and an emulator (which locks the image exclusively) is refused while
// any program of this system has the image open, and refuses this one.
//
// Two programs that both hold it shared and both want to write never deadlock: neither waits
// for more than kImageLockWait, and one that cannot have it exclusive is refused (busy) before
// it writes, so their writes are never mixed.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/disk/lock_holder.h"

namespace bv {

// How long a program waits for another one to finish its write (or its reading) before it is
// refused: a switch takes far less.
inline constexpr int kImageLockWaitMilliseconds = 2000;

class ImageLock {
 public:
  // The image open as fd: the lock is taken on a duplicate of it, which shares its open file
  // description and lives as long as this lock.
  explicit ImageLock(int fd);
  ~ImageLock();
  ImageLock(const ImageLock&) = delete;
  ImageLock& operator=(const ImageLock&) = delete;

  // Takes the shared lock, waiting for a writer to finish: 0, or the errno that refused it
  // (EAGAIN while another program still holds it exclusively), with its holder.
  int TakeShared(LockHolder* holder);
  // Makes the lock exclusive before a write, waiting for readers to finish: 0, or EAGAIN when
  // another program still holds the image (its holder named where the kernel names it); the
  // shared lock is kept then.
  int TakeExclusive(LockHolder* holder);
  // Back to the shared lock once the program waits (for a key, a pause, a program it runs).
  void ReleaseToShared();
  bool Exclusive() const { return exclusive_; }
  // Whether a program not of this system holds a lock on the image too (ForeignLockOn).
  bool ForeignLockHeld() const;
  // Whether no program holds a lock of either kind on the image: asked before this program
  // takes its own, so that a start beside no other program needs no look at /proc/locks (whose
  // reading waits for the kernel's lock lists to settle: tens of milliseconds).
  bool Unlocked();
  // The image is a device opened beside another program of this system, without its exclusive
  // open: TakeExclusive then claims the device too (an exclusive open of `node`, kept for the
  // rest of the run), so that nothing is written to a device that is mounted or that another
  // program holds exclusively; a device it cannot claim is refused as busy.
  void ClaimDeviceBeforeWrite(const std::string& node) { claimNode_ = node; }

 private:
  // One attempt at the lock of that kind (F_RDLCK or F_WRLCK): 0 or the errno.
  int TryLock(short kind);
  // Waits for the lock as TryLock takes it: 0 or the errno of the last attempt.
  int WaitFor(short kind, LockHolder* holder);
  // The exclusive open of the device once the exclusive lock is held: 0 or the errno.
  int ClaimDevice();

  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool exclusive_ = false;
  std::string claimNode_;
  int claimFd_ = -1;
};

}  // namespace bv
