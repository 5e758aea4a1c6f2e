// Host files kept open for a run: the store's setup and list files, read record by record.
#include "host/disk/host_kept_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/disk/counted_calls.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// 0 with the descriptor of a regular file opened for reading, or a DOS error: a pipe or a
// device is refused before it is read, as everywhere on this disk.
int OpenRegularFile(FaultSeam* seam, const std::string& hostPath, int* fd, struct stat* st) {
  if (int e =
          CountedOpenForReading(seam, hostPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, fd)) {
    return e == ENOENT ? kFileNotFound : e == EACCES ? kAccessDenied : kDiskReadError;
  }
  if (fstat(*fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(*fd);
    *fd = -1;
    return kAccessDenied;
  }
  return 0;
}

bool OwnerMayNotWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// The store's files are a few kilobytes; a kept file up to this size is read whole.
constexpr uint64_t kKeptBytesLimit = 1 << 20;

// Exactly `size` bytes from `offset`; kDiskReadError (a read past the end) when the file ends
// before.
int ReadAt(FaultSeam* seam, int fd, uint64_t offset, uint8_t* into, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t got = 0;
    if (CountedRead(seam, fd, static_cast<int64_t>(offset + done), into + done, size - done,
                    &got) != 0 ||
        got == 0) {
      return kDiskReadError;
    }
    done += got;
  }
  return 0;
}

}  // namespace

int HostKeptFile::Open(FaultSeam* seam, const std::string& hostPath, uint64_t epoch,
                       std::unique_ptr<KeptHandle>* handle) {
  int fd = -1;
  struct stat st;
  if (int error = OpenRegularFile(seam, hostPath, &fd, &st)) return error;
  std::unique_ptr<HostKeptFile> file(new HostKeptFile);
  file->fd_ = fd;
  file->seam_ = seam;
  file->checkedEpoch_ = epoch;
  file->hostPath_ = hostPath;
  file->device_ = st.st_dev;
  file->inode_ = st.st_ino;
  *handle = std::move(file);
  return 0;
}

HostKeptFile::~HostKeptFile() {
  if (fd_ >= 0) close(fd_);
}

bool HostKeptFile::StillNamed(uint64_t epoch, bool* readOnly) {
  if (readOnly == nullptr && checkedEpoch_ == epoch) return true;
  struct stat st;
  // The name still names the kept file: one look at it, no lookup of the path.
  if (stat(hostPath_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device_ &&
      st.st_ino == inode_) {
    if (readOnly != nullptr) *readOnly = OwnerMayNotWrite(st);
    checkedEpoch_ = epoch;
    return true;
  }
  return false;
}

int HostKeptFile::ReadOnly(bool* readOnly) {
  struct stat st;
  if (fstat(fd_, &st) != 0) return kDiskReadError;
  *readOnly = OwnerMayNotWrite(st);
  return 0;
}

int HostKeptFile::ReadRecord(uint64_t epoch, size_t recordSize, uint32_t index, uint8_t* record) {
  const uint64_t offset = static_cast<uint64_t>(index) * recordSize;
  if (bytesEpoch_ != epoch) {
    // The whole file in one read; a file too large for that is read record by record.
    struct stat st;
    if (fstat(fd_, &st) != 0) return kDiskReadError;
    bytes_.clear();
    bytesEpoch_ = 0;
    if (static_cast<uint64_t>(st.st_size) <= kKeptBytesLimit) {
      bytes_.resize(static_cast<size_t>(st.st_size));
      if (int error = ReadAt(seam_, fd_, 0, bytes_.data(), bytes_.size())) {
        bytes_.clear();
        return error;
      }
      bytesEpoch_ = epoch;
    }
  }
  if (bytesEpoch_ == epoch) {
    // A record not wholly in the file is a read past the end.
    if (offset + recordSize > bytes_.size()) return kDiskReadError;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), recordSize, record);
    return 0;
  }
  return ReadAt(seam_, fd_, offset, record, recordSize);
}

}  // namespace bv
