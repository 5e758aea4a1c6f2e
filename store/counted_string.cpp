/*
 * Converts between raw record fields and strings or 32-bit numbers, working in place on memory the
 * caller owns.
 */
#include "store/counted_string.h"

#include <algorithm>

namespace bv {

std::string ReadCounted(const uint8_t* field, size_t capacity) {
  size_t length = std::min<size_t>(field[0], capacity);
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

// The capacity must not exceed 255, or the length would not fit its byte.
void WriteCounted(uint8_t* field, size_t capacity, const std::string& text) {
  size_t length = std::min(text.size(), capacity);
  field[0] = static_cast<uint8_t>(length);
  std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), length, field + 1);
}

uint32_t ReadLong(const uint8_t* field) {
  // Each byte is widened before shifting, so a top byte of 0x80 or more never reaches a sign bit.
  return static_cast<uint32_t>(field[0]) | static_cast<uint32_t>(field[1]) << 8 |
         static_cast<uint32_t>(field[2]) << 16 | static_cast<uint32_t>(field[3]) << 24;
}

void WriteLong(uint8_t* field, uint32_t value) {
  for (int i = 0; i < 4; ++i) field[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace bv
