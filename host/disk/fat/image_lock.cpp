// Taking, raising and lowering the image lock. The open-file-description lock changes kind
// atomically, so it is always taken first: a second program of this system is refused by it
// before flock, whose change of kind first lets go of the old lock, is touched. flock is there
// for the programs that take only that kind (its holder is also the one /proc/locks names).
#include "host/disk/fat/image_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "host/disk/fat/lock_holders.h"

namespace bv {

namespace {

int OfdLock(int fd, short kind) {
  struct flock lock = {};
  lock.l_type = kind;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : (errno == EACCES ? EAGAIN : errno);
}

int Flock(int fd, int kind) {
  return flock(fd, kind | LOCK_NB) == 0 ? 0 : (errno == EWOULDBLOCK ? EAGAIN : errno);
}

}  // namespace

ImageLock::ImageLock(int fd) : fd_(fcntl(fd, F_DUPFD_CLOEXEC, 0)) {
  struct stat st = {};
  if (fd_ >= 0 && fstat(fd_, &st) == 0) {
    device_ = st.st_dev;
    inode_ = st.st_ino;
  }
}

ImageLock::~ImageLock() {
  if (claimFd_ >= 0) close(claimFd_);
  if (fd_ >= 0) close(fd_);
}

int ImageLock::TryLock(short kind) {
  if (fd_ < 0) return EBADF;
  const bool write = kind == F_WRLCK;
  if (int error = OfdLock(fd_, kind)) return error;
  int error = Flock(fd_, write ? LOCK_EX : LOCK_SH);
  if (error != 0 && write) {
    // Raising flock may have let go of the shared one: it is taken again, and the
    // open-file-description lock lowered, so the program goes on holding the image shared.
    Flock(fd_, LOCK_SH);
    OfdLock(fd_, F_RDLCK);
  }
  if (error == 0) exclusive_ = write;
  return error;
}

int ImageLock::WaitFor(short kind, LockHolder* holder) {
  constexpr long kStepNanoseconds = 20L * 1000 * 1000;
  int error = 0;
  for (int waited = 0;; waited += 20) {
    error = TryLock(kind);
    if (error != EAGAIN || waited >= kImageLockWaitMilliseconds) break;
    struct timespec step = {0, kStepNanoseconds};
    nanosleep(&step, nullptr);
  }
  if (error == EAGAIN && holder != nullptr) *holder = FlockHolderOf(device_, inode_, getpid());
  return error;
}

bool ImageLock::ForeignLockHeld() const { return ForeignLockOn(device_, inode_); }

bool ImageLock::Unlocked() {
  if (fd_ < 0 || exclusive_) return false;
  // An exclusive lock of the whole image would conflict with any lock another holds.
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (fcntl(fd_, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK) return false;
  // flock has no such question: an exclusive flock taken and let go at once answers it.
  if (Flock(fd_, LOCK_EX) != 0) return false;
  flock(fd_, LOCK_UN);
  return true;
}

int ImageLock::TakeShared(LockHolder* holder) { return WaitFor(F_RDLCK, holder); }

int ImageLock::TakeExclusive(LockHolder* holder) {
  if (exclusive_) return 0;
  if (int error = WaitFor(F_WRLCK, holder)) return error;
  if (int error = ClaimDevice()) {
    ReleaseToShared();
    if (holder != nullptr) *holder = LockHolder{};
    return error == EBUSY ? EAGAIN : error;
  }
  return 0;
}

int ImageLock::ClaimDevice() {
  if (claimNode_.empty() || claimFd_ >= 0) return 0;
  // The program of this system that held the device lets go of its locks a moment before its
  // exclusive open ends.
  int error = 0;
  for (int waited = 0;; waited += 20) {
    claimFd_ = open(claimNode_.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC | O_NOCTTY);
    error = claimFd_ < 0 ? errno : 0;
    if (error != EBUSY || waited >= kImageLockWaitMilliseconds) break;
    struct timespec step = {0, 20L * 1000 * 1000};
    nanosleep(&step, nullptr);
  }
  return error;
}

void ImageLock::ReleaseToShared() {
  if (!exclusive_) return;
  // Lowering never waits: flock first, so that the open-file-description lock still keeps the
  // other programs of this system out while flock changes kind.
  Flock(fd_, LOCK_SH);
  OfdLock(fd_, F_RDLCK);
  exclusive_ = false;
}

}  // namespace bv
