#include "host/disk/fat_file_reader.h"

#include "program/status_numbers.h"

namespace bv {

const FatChainMap& FatFileReader::Chain() {
  if (!mapped_) {
    volume_.MapChain(entry_, &chain_);
    mapped_ = true;
  }
  return chain_;
}

int FatFileReader::Read(uint8_t* buffer, size_t size, size_t* got) {
  const int error = volume_.Read(entry_, Chain(), offset_, buffer, size, got);
  offset_ += *got;
  return error;
}

int FatFileReader::ReadAt(uint64_t offset, uint8_t* buffer, size_t size, size_t* got) {
  return volume_.Read(entry_, Chain(), offset, buffer, size, got);
}

int FatFileReader::Size(uint64_t* size) {
  // A size field past the chain never sizes a buffer.
  *size = volume_.HeldBytes(entry_, Chain());
  return kDosOk;
}

DosStamp FatFileReader::Stamp() const { return StampOfFat(entry_.Stamp()); }

}  // namespace bv
