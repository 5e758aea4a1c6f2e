// Reading host files.
#include "host/disk/host_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/disk/host_errors.h"
#include "program/status_numbers.h"

namespace bv {

int HostFileReader::Open(const std::string& hostPath, std::unique_ptr<FileReader>* reader) {
  const int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kFileNotFound : DosErrorOf(errno, kDiskReadError);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  *reader = std::make_unique<HostFileReader>(fd, st);
  return 0;
}

HostFileReader::~HostFileReader() { close(fd_); }

int HostFileReader::Read(uint8_t* buffer, size_t size, size_t* got) {
  *got = 0;
  for (;;) {
    const ssize_t n = read(fd_, buffer, size);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return DosErrorOf(errno, kDiskReadError);
  }
}

int HostFileReader::ReadAt(uint64_t offset, uint8_t* buffer, size_t size, size_t* got) {
  *got = 0;
  for (;;) {
    const ssize_t n = pread(fd_, buffer, size, static_cast<off_t>(offset));
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return kDiskReadError;
  }
}

int HostFileReader::Size(uint64_t* size) {
  *size = static_cast<uint64_t>(st_.st_size);
  return 0;
}

DosStamp HostFileReader::Stamp() const {
  return StampFromHostTime(st_.st_mtim.tv_sec, st_.st_mtim.tv_nsec);
}

}  // namespace bv
