// The counted host calls of the fault seam.
#include "host/disk/counted_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace bv {

namespace {

constexpr size_t kKernelCopyChunk = 1 << 20;

// The errors of copy_file_range that say the kernel cannot copy between these two files (other
// file systems, a kernel without it), not that the copy failed.
bool KernelCannotCopy(int error) {
  return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP ||
         error == EBADF || error == EPERM;
}

}  // namespace

int CountedWrite(FaultSeam& seam, int fd, const uint8_t* data, size_t size, bool first) {
  if (seam.FailThis(FileStep::kWrite, first)) {
    // A full disk: part of the bytes get there, then the write fails.
    [[maybe_unused]] ssize_t ignored = write(fd, data, size / 2);
    return ENOSPC;
  }
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int CountedKernelCopy(FaultSeam& seam, int from, int to, bool* copied) {
  *copied = false;
  bool started = false;
  for (;;) {
    if (seam.FailThis(FileStep::kWrite, !started)) return ENOSPC;
    ssize_t done = copy_file_range(from, nullptr, to, nullptr, kKernelCopyChunk, 0);
    if (done < 0) {
      if (errno == EINTR) continue;
      // Nothing copied yet and the kernel cannot: the caller copies through its buffer.
      if (!started && KernelCannotCopy(errno)) return 0;
      return errno;
    }
    started = true;
    if (done == 0) break;
  }
  *copied = true;
  return 0;
}

int CountedKernelCopyRange(FaultSeam& seam, int from, int64_t offset, int to, size_t size,
                           bool first, bool* copied) {
  *copied = false;
  bool started = false;
  loff_t at = offset;
  while (size > 0) {
    if (seam.FailThis(FileStep::kWrite, first && !started)) return ENOSPC;
    ssize_t done = copy_file_range(from, &at, to, nullptr, std::min(size, kKernelCopyChunk), 0);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (!started && KernelCannotCopy(errno)) return 0;
      return errno;
    }
    // The file ended early: it shrank while it was read.
    if (done == 0) return EIO;
    started = true;
    size -= static_cast<size_t>(done);
  }
  *copied = true;
  return 0;
}

int CountedSync(FaultSeam& seam, int fd) {
  if (seam.FailThis(FileStep::kSync)) return EIO;
  return fsync(fd) == 0 ? 0 : errno;
}

int CountedClose(FaultSeam& seam, int fd) {
  if (seam.FailThis(FileStep::kClose)) {
    close(fd);
    return EIO;
  }
  return close(fd) == 0 ? 0 : errno;
}

int CountedRename(FaultSeam& seam, int fromDir, const std::string& from, int toDir,
                  const std::string& to) {
  if (seam.FailThis(FileStep::kRename)) return EIO;
  return renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : errno;
}

int CountedUnlink(FaultSeam& seam, int dirFd, const std::string& name) {
  if (seam.FailThis(FileStep::kDelete)) return EIO;
  return unlinkat(dirFd, name.c_str(), 0) == 0 ? 0 : errno;
}

int CountedDirectorySync(FaultSeam& seam, int dirFd) {
  if (seam.FailThis(FileStep::kDirectorySync)) return EIO;
  int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // a directory that cannot be read is synced by the file system alone
  // A file system that cannot sync a directory (some FUSE mounts) has nothing more to write.
  int error = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
  close(fd);
  return error;
}

int CountedOpenForReading(FaultSeam* seam, const std::string& hostPath, int flags, int* fd) {
  *fd = -1;
  if (seam != nullptr && seam->FailRead(FileStep::kOpen)) return EIO;
  *fd = open(hostPath.c_str(), flags);
  return *fd >= 0 ? 0 : errno;
}

int CountedRead(FaultSeam* seam, int fd, int64_t offset, uint8_t* buffer, size_t size,
                size_t* got) {
  *got = 0;
  if (seam != nullptr && seam->FailRead(FileStep::kRead)) return EIO;
  for (;;) {
    const ssize_t n = offset < 0 ? read(fd, buffer, size) : pread(fd, buffer, size, offset);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int CountedListing(FaultSeam* seam) {
  return seam != nullptr && seam->FailRead(FileStep::kList) ? EIO : 0;
}

}  // namespace bv
