// A file of a FAT volume opened for reading: read through its clusters piece by piece, or at any
// offset, by the volume the drive keeps open. Its chain is walked once, at the first read or
// size, and kept for every read after it: the file is not changed while it is open for reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/disk/fat/fat_volume.h"
#include "host/disk/file_reader.h"

namespace bv {

class FatFileReader : public FileReader {
 public:
  FatFileReader(const FatVolume& volume, const FatEntry& entry) : volume_(volume), entry_(entry) {}

  int Read(uint8_t* buffer, size_t size, size_t* got) override;
  int ReadAt(uint64_t offset, uint8_t* buffer, size_t size, size_t* got) override;
  int Size(uint64_t* size) override;
  DosStamp Stamp() const override;

 private:
  const FatVolume& volume_;
  // Walks the chain at the first need: 0, or the error of the walk (tried again next time).
  int MapChain();

  FatEntry entry_;
  uint64_t offset_ = 0;
  FatChainMap chain_;
  bool mapped_ = false;
};

}  // namespace bv
