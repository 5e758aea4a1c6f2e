// The bytes of a FAT volume and of the disk around it as they lie on the disk, named once: the
// boot sector's fields, FAT32's FSInfo sector, the table's values, a directory entry and a
// long-name entry, the partition table of an MBR and the footer of a fixed VHD; the
// little-endian fields, and the 8.3 short name that DOS and a FAT directory entry allow. The
// directory search of host directories uses the same name rule, so a name is valid on either
// kind of drive alike.
#pragma once

#include <cstddef>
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
// The VHD footer alone holds its numbers big-endian.
inline uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The boot sector: byte offsets of its fields. Totals and table sizes have a 16-bit field and
// a 32-bit one; the 16-bit one wins when it is not 0. FAT32 keeps its table size in the 32-bit
// field alone, and has no fixed root (its root entry count is 0).
inline constexpr size_t kBootJump = 0;             // EBh (a short jump) or E9h (a near one)
inline constexpr size_t kBootBytesPerSector = 11;  // 16 bits
inline constexpr size_t kBootSectorsPerCluster = 13;
inline constexpr size_t kBootReservedSectors = 14;  // 16 bits: the sectors before the table
inline constexpr size_t kBootFatCount = 16;
inline constexpr size_t kBootRootEntries = 17;  // 16 bits
inline constexpr size_t kBootTotalSectors16 = 19;
inline constexpr size_t kBootFatSectors16 = 22;
inline constexpr size_t kBootTotalSectors32 = 32;
inline constexpr size_t kBootFatSectors32 = 36;
inline constexpr size_t kBootRootCluster = 44;   // FAT32: 32 bits
inline constexpr size_t kBootFsInfoSector = 48;  // FAT32: 16 bits, 0 or FFFFh for none
inline constexpr uint8_t kBootShortJump = 0xEB;
// The extended boot record after the parameters (at 36 on FAT12/16, at 64 on FAT32): a
// signature, the volume's serial number and, with the long signature, its label.
inline constexpr size_t kBootExtendedRecord16 = 36;
inline constexpr size_t kBootExtendedRecord32 = 64;
inline constexpr size_t kExtendedSignatureAt = 2;  // from the record's start
inline constexpr size_t kExtendedSerialAt = 3;     // 32 bits
inline constexpr size_t kExtendedLabelAt = 7;      // 11 bytes, blank-padded
inline constexpr size_t kExtendedLabelBytes = 11;
inline constexpr uint8_t kExtendedSignature = 0x29;       // serial number and label
inline constexpr uint8_t kExtendedSignatureShort = 0x28;  // the serial number alone
inline constexpr uint8_t kBootNearJump = 0xE9;
inline constexpr uint32_t kNoFsInfoSector = 0xFFFF;
inline constexpr uint32_t kSmallestSector = 512;  // also the size of every sector of an MBR
inline constexpr uint32_t kLargestSector = 4096;
inline constexpr int kMostFatCopies = 4;

// FAT32's FSInfo sector: two signatures, and the free-cluster count with the cluster to look
// for the next free one from, kept side by side (written as one).
inline constexpr size_t kFsInfoLeadSignature = 0;
inline constexpr size_t kFsInfoStructSignature = 484;
inline constexpr size_t kFsInfoFreeCount = 488;
inline constexpr size_t kFsInfoNextFree = 492;
inline constexpr uint32_t kFsInfoLeadValue = 0x41615252;    // "RRaA"
inline constexpr uint32_t kFsInfoStructValue = 0x61417272;  // "rrAa"

// The table's kinds: fewer than 4085 clusters make FAT12, fewer than 65525 FAT16, more FAT32.
// Clusters are numbered from 2; a link of 0 is a free cluster.
inline constexpr uint32_t kFirstCluster = 2;
inline constexpr uint32_t kFat12Limit = 4085;
inline constexpr uint32_t kFat16Limit = 65525;
inline constexpr uint32_t kFreeLink = 0;
inline constexpr uint32_t kFat12EndMark = 0xFFF;  // any value from the end base on ends a chain
inline constexpr uint32_t kFat16EndMark = 0xFFFF;
inline constexpr uint32_t kFat32EndMark = 0x0FFFFFFF;
inline constexpr uint32_t kFat12EndBase = 0xFF8;
inline constexpr uint32_t kFat16EndBase = 0xFFF8;
inline constexpr uint32_t kFat32EndBase = 0x0FFFFFF8;
inline constexpr uint32_t kFat32LinkBits = 0x0FFFFFFF;  // the top four bits are reserved

// A directory entry: 32 bytes, the 8.3 name blank-padded in the first 11.
inline constexpr size_t kEntryBytes = 32;
inline constexpr size_t kEntryName = 0;  // 8 name bytes, then 3 extension bytes
inline constexpr size_t kEntryExtension = 8;
inline constexpr size_t kEntryNameBytes = 11;
inline constexpr size_t kEntryAttributes = 11;
inline constexpr size_t kEntryCase = 12;  // Windows' lower-case display flags of name and extension
inline constexpr size_t kEntryCreationTenths = 13;  // with the creation time and date: 5 bytes
inline constexpr size_t kEntryCreationTime = 14;
inline constexpr size_t kEntryCreationDate = 16;
inline constexpr size_t kEntryCreationBytes = 5;
inline constexpr size_t kEntryAccessDate = 18;
inline constexpr size_t kEntryFirstClusterHigh = 20;  // FAT32's upper 16 bits, 0 elsewhere
inline constexpr size_t kEntryWriteTime = 22;
inline constexpr size_t kEntryWriteDate = 24;
inline constexpr size_t kEntryFirstClusterLow = 26;
inline constexpr size_t kEntrySize = 28;  // 32 bits
// The first name byte: 00h ends the directory (no entry after it is in use), E5h marks a
// free slot, and a name that really begins with E5h is stored as 05h.
inline constexpr uint8_t kEntryEndMark = 0x00;
inline constexpr uint8_t kEntryFreeMark = 0xE5;
inline constexpr uint8_t kEntryE5Escape = 0x05;

// The attribute byte.
inline constexpr uint8_t kFatVolumeLabel = 0x08;
inline constexpr uint8_t kFatDirectory = 0x10;
// A long-name entry carries the attributes read-only, hidden, system and label together.
inline constexpr uint8_t kFatLongName = 0x0F;
inline constexpr uint8_t kFatLongNameMask = 0x3F;

// A long-name entry: its attributes where a short entry has them, and the checksum of the
// short name it belongs to.
inline constexpr size_t kLongNameChecksum = 13;

// The MBR (and each extended boot record): four 16-byte partition entries from byte 446, the
// signature 55h AAh in the last two bytes. An extended boot record uses its first entry for
// its logical partition and its second for the next record.
inline constexpr size_t kMbrPartitionTable = 446;
inline constexpr size_t kMbrEntryBytes = 16;
inline constexpr int kMbrEntries = 4;
inline constexpr size_t kMbrSignature = 510;
inline constexpr uint8_t kMbrSignature0 = 0x55;
inline constexpr uint8_t kMbrSignature1 = 0xAA;
inline constexpr size_t kPartitionBootFlag = 0;  // 00h or 80h (the active partition)
inline constexpr size_t kPartitionType = 4;      // 00h: an unused entry
inline constexpr size_t kPartitionStart = 8;     // 32 bits: the first sector
inline constexpr size_t kPartitionSectors = 12;  // 32 bits
inline constexpr uint8_t kPartitionInactive = 0x00;
inline constexpr uint8_t kPartitionActive = 0x80;
inline constexpr uint8_t kUnusedPartition = 0x00;
// The partition types of FAT volumes, and of extended partitions that hold logical ones.
inline constexpr uint8_t kPartitionFat12 = 0x01;
inline constexpr uint8_t kPartitionFat16Small = 0x04;  // below 32 MB
inline constexpr uint8_t kPartitionFat16 = 0x06;
inline constexpr uint8_t kPartitionFat32 = 0x0B;
inline constexpr uint8_t kPartitionFat32Lba = 0x0C;
inline constexpr uint8_t kPartitionFat16Lba = 0x0E;
inline constexpr uint8_t kPartitionExtended = 0x05;
inline constexpr uint8_t kPartitionExtendedLba = 0x0F;
inline constexpr uint8_t kPartitionLinuxExtended = 0x85;

// A VHD's 512-byte footer (a dynamic VHD keeps a copy of it at the start): its cookie, and the
// disk type (2: fixed) big-endian.
inline constexpr size_t kVhdFooterBytes = 512;
inline constexpr size_t kVhdDiskType = 60;
inline constexpr uint32_t kVhdFixedDisk = 2;
inline constexpr char kVhdCookie[] = "conectix";
// A VirtualBox VDI image's signature lies behind its text header.
inline constexpr size_t kVdiSignature = 64;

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
