// The reads and writes of a FAT volume in the image it lies in, at offsets from the volume's
// start: each one done whole (short transfers and interrupted calls go on) or failed with a
// DOS error number, never a crash. The tests' fault seams are asked before every write and sync,
// and before every read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace bv {

class FatImageIo {
 public:
  // Takes the image open as `fd` for the volume that starts `base` bytes into it; the
  // descriptor is closed by Close.
  void Attach(int fd, uint64_t base, bool writable);
  void Close();

  // Every write and sync asks this first; true makes it fail (the tests' faults).
  void SetFaultSeam(std::function<bool()> failThis) { failThis_ = std::move(failThis); }
  // Every read asks this first; true makes it fail as a sector the disk cannot read.
  void SetReadFaultSeam(std::function<bool()> failRead) { failRead_ = std::move(failRead); }

  bool Writable() const { return writable_; }
  uint64_t Base() const { return base_; }

  // One read of at most `size` bytes: how many came (fewer where the image ends), -1 when the
  // read fails. For the boot sector, whose size is known only once it is read.
  int64_t ReadUpTo(uint64_t offset, uint8_t* buffer, size_t size) const;
  // 0, or kDiskReadError when the image ends first or the device fails.
  int ReadAt(uint64_t offset, uint8_t* buffer, size_t size) const;
  // 0; kAccessDenied on an image open for reading; kDiskWriteError when the disk is full or
  // the device fails.
  int WriteAt(uint64_t offset, const uint8_t* buffer, size_t size);
  // Makes the writes so far durable: 0 or kDiskWriteError.
  int Sync();

 private:
  int fd_ = -1;
  bool writable_ = false;
  uint64_t base_ = 0;
  std::function<bool()> failThis_;
  std::function<bool()> failRead_;
};

}  // namespace bv
