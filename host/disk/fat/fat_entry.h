// One FAT directory entry: its 32 bytes read as fields, its stamp, and the DOS name to and from
// the 11 name bytes; the checksum of a short name that its long-name entries carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/disk/fat/fat_layout.h"

namespace bv {

// Date and time as a FAT directory entry holds them (local time, seconds in steps of two).
struct FatStamp {
  uint16_t date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
  uint16_t time = 0;
};

// One visible directory entry: a file, a directory (".", ".." included) or the volume label.
struct FatEntry {
  uint8_t raw[kEntryBytes] = {};
  uint64_t offset = 0;             // image offset of the entry
  std::vector<uint64_t> longName;  // image offsets of the long-name entries that belong to it
  std::string name;                // the DOS name in capitals ("AUTOEXEC.BAT", ".", "..")

  uint8_t Attributes() const { return raw[kEntryAttributes]; }
  std::string Name11() const {
    return std::string(reinterpret_cast<const char*>(raw + kEntryName), kEntryNameBytes);
  }
  bool IsDirectory() const { return (raw[kEntryAttributes] & kFatDirectory) != 0; }
  bool IsLabel() const {
    return (raw[kEntryAttributes] & (kFatVolumeLabel | kFatDirectory)) == kFatVolumeLabel;
  }
  uint32_t FirstCluster() const;
  uint32_t Size() const;
  FatStamp Stamp() const;
};

// The 11-character form of a DOS name ("README.TXT" -> "README  TXT"); "" when it is no
// valid 8.3 name (too long, a character DOS does not allow in names).
std::string FatNameOf(const std::string& dosName);

// The DOS name of an entry's 11 name bytes, in capitals: blanks trimmed, a point before the
// extension, a first byte of 05h read as the E5h it stands for.
std::string DosNameOfEntry(const uint8_t* raw);

// True when the 11 name bytes of an entry are `name11` (blank-padded), the letters of both
// taken in capitals as DOS takes them.
bool EntryHasName(const uint8_t* raw, const std::string& name11);

// True for a long-name entry of another system (skipped as DOS skips it).
inline bool IsLongNameEntry(const uint8_t* raw) {
  return (raw[kEntryAttributes] & kFatLongNameMask) == kFatLongName;
}

// The checksum of a short entry's name that its long-name entries carry.
uint8_t LongNameChecksum(const uint8_t* raw);

}  // namespace bv
