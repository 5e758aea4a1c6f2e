// A file of the DOS machine opened for reading by its drive: read from its start piece by
// piece, or record by record at any offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/disk/dos_stamp.h"

namespace bv {

class FileReader {
 public:
  virtual ~FileReader() = default;
  // The next piece, up to `size` bytes; *got 0 at the end. 0 or a DOS error.
  virtual int Read(uint8_t* buffer, size_t size, size_t* got) = 0;
  // Up to `size` bytes from `offset`, without moving on; 0 or a DOS error.
  virtual int ReadAt(uint64_t offset, uint8_t* buffer, size_t size, size_t* got) = 0;
  // The file's length; 0 or a DOS error.
  virtual int Size(uint64_t* size) = 0;
  // The file's own stamp (a host file's carries its exact modification time), which a copy
  // takes.
  virtual DosStamp Stamp() const = 0;
  // True for a host program (execute permission): its copy stays runnable.
  virtual bool Executable() const { return false; }
  // The file's host descriptor where it has one, so that a copy between two host files is made
  // by the kernel; -1 otherwise.
  virtual int HostDescriptor() const { return -1; }
};

}  // namespace bv
