// Counted strings as the data files keep them: one length byte followed by a fixed capacity
// of text bytes. The bytes after the text are not significant, so a writer changes only the
// length byte and the text bytes it writes and leaves the rest as it found them; a record
// read and written back unchanged stays byte-identical.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bv {

// The text of a counted string of the given capacity at `field`. A length byte above the
// capacity never occurs in files this system writes; a reader takes it as the capacity, so
// it never reads past the field.
std::string ReadCounted(const uint8_t* field, size_t capacity);

// Stores `text` cut to the capacity: the length byte and the first length text bytes.
void WriteCounted(uint8_t* field, size_t capacity, const std::string& text);

// A 32-bit little-endian integer.
uint32_t ReadLong(const uint8_t* field);
void WriteLong(uint8_t* field, uint32_t value);

}  // namespace bv
