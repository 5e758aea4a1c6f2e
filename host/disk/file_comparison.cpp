// Two files compared byte for byte as they stream through two small buffers.
#include <cstring>
#include <memory>
#include <vector>

#include "host/disk/dos_disk.h"
#include "host/disk/file_reader.h"

namespace bv {

namespace {

constexpr size_t kComparePiece = 1 << 16;

// Fills the buffer as far as the file goes: a reader may answer a piece in parts.
int ReadFull(FileReader* reader, uint8_t* buffer, size_t size, size_t* got) {
  *got = 0;
  if (reader == nullptr) return 0;  // the null device reads as empty
  while (*got < size) {
    size_t part = 0;
    if (int error = reader->Read(buffer + *got, size - *got, &part)) return error;
    if (part == 0) break;
    *got += part;
  }
  return 0;
}

uint64_t LengthOf(FileReader* reader, bool* known) {
  uint64_t length = 0;
  *known = reader == nullptr || reader->Size(&length) == 0;
  return length;
}

}  // namespace

int DosDisk::SameBytes(const std::string& first, const std::string& second, bool* same) const {
  *same = false;
  std::unique_ptr<FileReader> a, b;
  if (int error = OpenForReading(first, &a)) return error;
  if (int error = OpenForReading(second, &b)) return error;
  // Files of different lengths differ; a length a drive cannot tell is found by reading.
  bool knownA = false, knownB = false;
  const uint64_t lengthA = LengthOf(a.get(), &knownA), lengthB = LengthOf(b.get(), &knownB);
  if (knownA && knownB && lengthA != lengthB) return 0;
  std::vector<uint8_t> pieceA(kComparePiece), pieceB(kComparePiece);
  for (;;) {
    size_t gotA = 0, gotB = 0;
    if (int error = ReadFull(a.get(), pieceA.data(), pieceA.size(), &gotA)) {
      Note(Operation::kRead, first);
      return error;
    }
    if (int error = ReadFull(b.get(), pieceB.data(), pieceB.size(), &gotB)) {
      Note(Operation::kRead, second);
      return error;
    }
    if (gotA != gotB || std::memcmp(pieceA.data(), pieceB.data(), gotA) != 0) return 0;
    if (gotA < kComparePiece) break;
  }
  *same = true;
  return 0;
}

}  // namespace bv
