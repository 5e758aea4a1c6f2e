// Reading host files.
#include "host/disk/host_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "host/disk/counted_calls.h"
#include "host/disk/host_errors.h"
#include "program/status_numbers.h"

namespace bv {

int HostFileReader::Open(FaultSeam* seam, const std::string& hostPath,
                         std::unique_ptr<FileReader>* reader) {
  int fd = -1;
  // Without O_NONBLOCK a fifo with no writer would hold the program here, before the check below
  // could refuse it.
  if (int e = CountedOpenForReading(seam, hostPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                    &fd)) {
    return e == ENOENT ? kFileNotFound : DosErrorOf(e, kDiskReadError);
  }
  struct stat st;
  // The open descriptor is examined, not the name, so the file checked is the one read even if the
  // name changes hands.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  *reader = std::make_unique<HostFileReader>(fd, st, seam);
  return 0;
}

// The reader owns the descriptor: what HostDescriptor() hands out is valid only while the reader
// lives.
HostFileReader::~HostFileReader() { close(fd_); }

int HostFileReader::Read(uint8_t* buffer, size_t size, size_t* got) {
  const int e = CountedRead(seam_, fd_, -1, buffer, size, got);
  return e == 0 ? 0 : DosErrorOf(e, kDiskReadError);
}

int HostFileReader::ReadAt(uint64_t offset, uint8_t* buffer, size_t size, size_t* got) {
  // A larger offset would turn negative in the cast below; 2^64 - 1 would become the -1 that Read
  // passes.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return kDiskReadError;
  return CountedRead(seam_, fd_, static_cast<int64_t>(offset), buffer, size, got) == 0
             ? 0
             : kDiskReadError;
}

// Answered from the stat taken at opening, so a file that grows later may yield more bytes.
int HostFileReader::Size(uint64_t* size) {
  *size = static_cast<uint64_t>(st_.st_size);
  return 0;
}

DosStamp HostFileReader::Stamp() const {
  return StampFromHostTime(st_.st_mtim.tv_sec, st_.st_mtim.tv_nsec);
}

}  // namespace bv
