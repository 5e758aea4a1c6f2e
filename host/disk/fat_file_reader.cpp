/*
 * Sequential and positioned reads share one cluster map, which each read or size query obtains
 * before it asks the volume for anything. Only Read moves the stored offset, so ReadAt can come
 * between two sequential reads without disturbing them.
 */
#include "host/disk/fat_file_reader.h"

#include "program/status_numbers.h"

namespace bv {

int FatFileReader::MapChain() {
  if (mapped_) return kDosOk;
  if (int error = volume_.MapChain(entry_, &chain_)) return error;
  mapped_ = true;
  return kDosOk;
}

int FatFileReader::Read(uint8_t* buffer, size_t size, size_t* got) {
  *got = 0;
  if (int error = MapChain()) return error;
  const int error = volume_.Read(entry_, chain_, offset_, buffer, size, got);
  // Moves by the bytes delivered, not the size asked: 100 asked and 60 got at offset 0 resumes at
  // 60.
  offset_ += *got;
  return error;
}

int FatFileReader::ReadAt(uint64_t offset, uint8_t* buffer, size_t size, size_t* got) {
  *got = 0;
  if (int error = MapChain()) return error;
  return volume_.Read(entry_, chain_, offset, buffer, size, got);
}

int FatFileReader::Size(uint64_t* size) {
  // A size field past the chain never sizes a buffer.
  *size = 0;
  if (int error = MapChain()) return error;
  *size = volume_.HeldBytes(entry_, chain_);
  return kDosOk;
}

DosStamp FatFileReader::Stamp() const { return StampOfFat(entry_.Stamp()); }

}  // namespace bv
