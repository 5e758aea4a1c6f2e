// DOS file attributes: the bits of the attribute byte a directory entry and a directory search
// report, and which of them a search shows only when asked.
#pragma once

#include <cstdint>

namespace bv {

// DOS attribute bits.
namespace attr {
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                  kDirectory = 0x10, kArchive = 0x20;
}

// Ordinary files always; hidden, system and directories only when the mask asks for them.
inline bool WantedByMask(uint8_t attributes, uint8_t mask) {
  const uint8_t restricted = attr::kHidden | attr::kSystem | attr::kDirectory;
  return (attributes & restricted & ~mask) == 0;
}

}  // namespace bv
