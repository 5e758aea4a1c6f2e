// A host file open for reading: a regular file only, so that a pipe, a device or a socket is
// refused before it is read (a fifo would block the program and /dev/zero would never end).
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "host/disk/fault_seam.h"
#include "host/disk/file_reader.h"

namespace bv {

class HostFileReader : public FileReader {
 public:
  // Opens the regular file at hostPath: 0 with *reader, or a DOS error. The open and every
  // read are steps of the seam (the disk's; nullptr: none).
  static int Open(FaultSeam* seam, const std::string& hostPath,
                  std::unique_ptr<FileReader>* reader);
  HostFileReader(int fd, const struct stat& st, FaultSeam* seam = nullptr)
      : fd_(fd), st_(st), seam_(seam) {}
  ~HostFileReader() override;
  HostFileReader(const HostFileReader&) = delete;
  HostFileReader& operator=(const HostFileReader&) = delete;

  int Read(uint8_t* buffer, size_t size, size_t* got) override;
  int ReadAt(uint64_t offset, uint8_t* buffer, size_t size, size_t* got) override;
  int Size(uint64_t* size) override;
  DosStamp Stamp() const override;
  bool Executable() const override { return (st_.st_mode & 0111) != 0; }
  int HostDescriptor() const override { return fd_; }

 private:
  int fd_;
  struct stat st_;  // as the file was opened
  FaultSeam* seam_;
};

}  // namespace bv
