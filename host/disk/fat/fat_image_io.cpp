// Checked reads and writes of a volume's bytes in its image.
#include "host/disk/fat/fat_image_io.h"

#include <unistd.h>

#include <cerrno>

#include "program/status_numbers.h"

namespace bv {

void FatImageIo::Attach(int fd, uint64_t base, bool writable) {
  fd_ = fd;
  base_ = base;
  writable_ = writable;
}

void FatImageIo::Close() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

int64_t FatImageIo::ReadUpTo(uint64_t offset, uint8_t* buffer, size_t size) const {
  if (failRead_ && failRead_()) return -1;
  return pread(fd_, buffer, size, static_cast<off_t>(base_ + offset));
}

int FatImageIo::ReadAt(uint64_t offset, uint8_t* buffer, size_t size) const {
  if (failRead_ && failRead_()) return kDiskReadError;
  size_t done = 0;
  while (done < size) {
    ssize_t got = pread(fd_, buffer + done, size - done, static_cast<off_t>(base_ + offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return kDiskReadError;
    done += static_cast<size_t>(got);
  }
  return kDosOk;
}

int FatImageIo::WriteAt(uint64_t offset, const uint8_t* buffer, size_t size) {
  if (!writable_) return kAccessDenied;
  // A failed write of the tests' faults reaches nothing, as a sector the disk could not write.
  if (failThis_ && failThis_()) return kDiskWriteError;
  size_t done = 0;
  while (done < size) {
    ssize_t put =
        pwrite(fd_, buffer + done, size - done, static_cast<off_t>(base_ + offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return kDiskWriteError;  // a full disk or an I/O error: the write fails
    done += static_cast<size_t>(put);
  }
  return kDosOk;
}

int FatImageIo::Sync() {
  if (failThis_ && failThis_()) return kDiskWriteError;
  return fdatasync(fd_) == 0 ? kDosOk : kDiskWriteError;
}

}  // namespace bv
