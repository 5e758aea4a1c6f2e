// Files kept open for a run: the store's setup and list files, read record by record.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/disk/dos_disk.h"

namespace bv {

namespace {

// 0 with the descriptor of a regular file opened for reading, or a DOS error: a pipe or a
// device is refused before it is read, as everywhere on this disk.
int OpenRegularFile(const std::string& hostPath, int* fd, struct stat* st) {
  *fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) return errno == ENOENT ? 2 : errno == EACCES ? 5 : 100;
  if (fstat(*fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(*fd);
    *fd = -1;
    return 5;
  }
  return 0;
}

bool OwnerMayNotWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// The store's files are a few kilobytes; a kept file up to this size is read whole.
constexpr uint64_t kKeptBytesLimit = 1 << 20;

// Exactly `size` bytes from `offset`; 100 (a read past the end) when the file ends before.
int ReadAt(int fd, uint64_t offset, uint8_t* into, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 100;
    done += static_cast<size_t>(got);
  }
  return 0;
}

}  // namespace

KeptFile::~KeptFile() { Close(); }

void KeptFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  onImage_ = false;
  path_.clear();
}

int DosDisk::OpenKept(const std::string& path, KeptFile* file) const {
  Note(Operation::kRead, path);
  file->Close();
  file->path_ = path;
  Resolved r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice || !r.exists) return 2;
  if (r.isDirectory) return 5;
  if (r.image != nullptr) {
    file->onImage_ = true;
    return 0;
  }
  int fd = -1;
  struct stat st;
  if (int error = OpenRegularFile(r.hostPath, &fd, &st)) return error;
  file->fd_ = fd;
  file->checkedEpoch_ = epoch_;
  file->hostPath_ = r.hostPath;
  file->device_ = st.st_dev;
  file->inode_ = st.st_ino;
  return 0;
}

int DosDisk::RefreshKept(KeptFile* file, bool* readOnly) const {
  if (file->path_.empty()) return 103;
  if (file->onImage_) {
    uint8_t attributes = 0;
    if (int error = GetAttributes(file->path_, &attributes)) return error;
    if (attributes & attr::kDirectory) return 5;
    if (readOnly != nullptr) *readOnly = (attributes & attr::kReadOnly) != 0;
    return 0;
  }
  if (file->IsOpen() && readOnly == nullptr && file->checkedEpoch_ == epoch_) return 0;
  struct stat st;
  // The name still names the kept file: one look at it, no lookup of the path.
  if (file->IsOpen() && stat(file->hostPath_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_dev == file->device_ && st.st_ino == file->inode_) {
    if (readOnly != nullptr) *readOnly = OwnerMayNotWrite(st);
    file->checkedEpoch_ = epoch_;
    return 0;
  }
  // Replaced, renamed or gone: the name is looked up again, as a read by name would.
  const std::string path = file->path_;
  if (int error = OpenKept(path, file)) return error;
  if (readOnly != nullptr) {
    if (fstat(file->fd_, &st) != 0) return 100;
    *readOnly = OwnerMayNotWrite(st);
  }
  return 0;
}

int DosDisk::ReadKeptRecord(KeptFile* file, size_t recordSize, uint32_t index,
                            uint8_t* record) const {
  if (file->onImage_) return ReadRecord(file->path_, recordSize, index, record);
  if (int error = RefreshKept(file)) return error;
  Note(Operation::kRead, file->path_);
  const uint64_t offset = static_cast<uint64_t>(index) * recordSize;
  if (file->bytesEpoch_ != epoch_) {
    // The whole file in one read; a file too large for that is read record by record.
    struct stat st;
    if (fstat(file->fd_, &st) != 0) return 100;
    file->bytes_.clear();
    file->bytesEpoch_ = 0;
    if (static_cast<uint64_t>(st.st_size) <= kKeptBytesLimit) {
      file->bytes_.resize(static_cast<size_t>(st.st_size));
      if (int error = ReadAt(file->fd_, 0, file->bytes_.data(), file->bytes_.size())) {
        file->bytes_.clear();
        return error;
      }
      file->bytesEpoch_ = epoch_;
    }
  }
  if (file->bytesEpoch_ == epoch_) {
    // A record not wholly in the file is a read past the end.
    if (offset + recordSize > file->bytes_.size()) return 100;
    std::copy_n(file->bytes_.begin() + static_cast<std::ptrdiff_t>(offset), recordSize, record);
    return 0;
  }
  return ReadAt(file->fd_, offset, record, recordSize);
}

}  // namespace bv
