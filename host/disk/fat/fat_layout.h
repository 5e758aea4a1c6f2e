// The bytes of a FAT volume as they lie on the disk, named once: little-endian fields, and the
// 8.3 short name that DOS and a FAT directory entry allow. The directory search of host
// directories uses the same name rule, so a name is valid on either kind of drive alike.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace bv {

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Letters, digits, the punctuation DOS allows in names, and the bytes of code page 437 above
// 127.
inline bool IsDosNameCharacter(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// True when a name and an extension (split at the name's first point) make an 8.3 name: 1 to 8
// name characters, at most 3 in the extension, each one DOS allows.
inline bool IsShortName(const std::string& name, const std::string& extension) {
  if (name.empty() || name.size() > 8 || extension.size() > 3) return false;
  for (char c : name) {
    if (!IsDosNameCharacter(static_cast<unsigned char>(c))) return false;
  }
  for (char c : extension) {
    if (!IsDosNameCharacter(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace bv
