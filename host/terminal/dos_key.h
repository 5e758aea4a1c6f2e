// A key as the PC keyboard delivers it: an ordinary key is its code page 437 character; an
// extended key is character 0 followed by its scan code.
#pragma once

#include <cstdint>

namespace bv {

struct DosKey {
  uint8_t ch = 0;    // 0 for an extended key
  uint8_t scan = 0;  // scan code of an extended key (0 for ordinary keys)
  bool Extended() const { return ch == 0; }
  bool operator==(const DosKey&) const = default;
};

inline constexpr DosKey Ordinary(uint8_t ch) { return DosKey{ch, 0}; }
inline constexpr DosKey Extended(uint8_t scan) { return DosKey{0, scan}; }

// PC scan codes of the extended keys the programs use.
namespace scan {
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                  kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                  kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kAltA = 30, kAltC = 46, kAltX = 45;
}  // namespace scan

}  // namespace bv
