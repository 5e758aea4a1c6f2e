// Reading a FAT boot sector: its checks, and the volume's layout worked out from its fields.
#include "host/disk/fat/fat_boot_sector.h"

#include <algorithm>

#include "host/disk/fat/fat_layout.h"

namespace bv {

namespace {

// Subtracting 1 flips the lowest set bit and those below it, so the AND is 0 only when a single
// bit was set; 0 would pass as well and is excluded first.
bool PowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// A count with a 16-bit field and a 32-bit one: the 16-bit one unless it is 0.
uint32_t Field16Or32(const uint8_t* s, size_t at16, size_t at32) {
  return Le16(s + at16) != 0 ? Le16(s + at16) : Le32(s + at32);
}

// The bytes of the table that hold an entry for every cluster, FAT12's last half-pair included.
uint64_t LinkBytesOf(const FatParameters& p) {
  // The table's first two entries belong to no cluster, so 5 clusters need 7 entries.
  const uint64_t entries = uint64_t{p.clusterCount} + kFirstCluster;
  // FAT12 packs two entries into 3 bytes: 7 entries give 21 / 2 = 10, and the added byte holds the
  // rest of the last one, 11 in all.
  return p.fatBits == 12 ? entries * 3 / 2 + 1 : p.fatBits == 16 ? entries * 2 : entries * 4;
}

}  // namespace

// Rounds up to whole sectors: 60000 FAT16 clusters need 120004 bytes, so 235 sectors of 512,
// 120320 bytes. The minimum changes nothing for parameters FatParametersOf accepted, whose table
// is large enough.
uint64_t FatParameters::LinkBytes() const {
  const uint64_t sectors = (LinkBytesOf(*this) + sectorBytes - 1) / sectorBytes;
  return std::min(sectors * sectorBytes, TableBytes());
}

std::string FatBootSectorProblem(const uint8_t* s, size_t size) {
  if (size < kSmallestSector) return "the image is too small to hold a boot sector";
  if (s[kBootJump] != kBootShortJump && s[kBootJump] != kBootNearJump) {
    return "its first sector is no FAT boot sector";
  }
  const uint32_t sectorBytes = Le16(s + kBootBytesPerSector);
  if (sectorBytes < kSmallestSector || sectorBytes > kLargestSector || !PowerOfTwo(sectorBytes)) {
    return "its boot sector gives no usable sector size";
  }
  // A cluster size of 0 is refused here too, which lets FatParametersOf divide by it.
  if (!PowerOfTwo(s[kBootSectorsPerCluster]) || Le16(s + kBootReservedSectors) == 0 ||
      s[kBootFatCount] == 0 || s[kBootFatCount] > kMostFatCopies) {
    return "its boot sector is damaged (cluster size, reserved sectors or tables)";
  }
  const uint32_t total = Field16Or32(s, kBootTotalSectors16, kBootTotalSectors32);
  const uint32_t fatSectors = Field16Or32(s, kBootFatSectors16, kBootFatSectors32);
  if (total == 0 || fatSectors == 0) return "its boot sector is damaged (volume or table size)";
  return "";
}

// Fills `p` as it goes, so after a refusal `p` may be partly set and must not be used.
std::string FatParametersOf(const uint8_t* boot, size_t size, uint64_t length, FatParameters* p) {
  if (std::string problem = FatBootSectorProblem(boot, size); !problem.empty()) return problem;
  p->sectorBytes = Le16(boot + kBootBytesPerSector);
  const uint32_t sectorsPerCluster = boot[kBootSectorsPerCluster];
  p->clusterBytes = p->sectorBytes * sectorsPerCluster;
  p->reservedSectors = Le16(boot + kBootReservedSectors);
  p->fatCount = boot[kBootFatCount];
  p->rootEntries = Le16(boot + kBootRootEntries);
  const uint64_t totalSectors = Field16Or32(boot, kBootTotalSectors16, kBootTotalSectors32);
  p->fatSectors = Field16Or32(boot, kBootFatSectors16, kBootFatSectors32);
  // Rounded up to whole sectors; 0 on FAT32, which has no fixed root.
  const uint64_t rootSectors =
      (uint64_t{p->rootEntries} * kEntryBytes + p->sectorBytes - 1) / p->sectorBytes;
  const uint64_t metaSectors =
      p->reservedSectors + uint64_t{p->fatCount} * p->fatSectors + rootSectors;
  // Also keeps the subtraction below from wrapping around.
  if (metaSectors >= totalSectors) return "its boot sector is damaged (no room for data)";
  if (totalSectors * p->sectorBytes > length) return "the image is shorter than its FAT volume";
  const uint64_t clusters = (totalSectors - metaSectors) / sectorsPerCluster;
  // The cluster count alone decides the FAT type; a trailing part of a cluster is not counted.
  p->fatBits = clusters < kFat12Limit ? 12 : clusters < kFat16Limit ? 16 : 32;
  if (p->fatBits == 32) {
    if (Le16(boot + kBootFatSectors16) != 0 || p->rootEntries != 0) {
      return "its boot sector is damaged";
    }
    p->rootCluster = Le32(boot + kBootRootCluster);
    p->fsInfoSector = Le16(boot + kBootFsInfoSector);
    // An FSInfo sector outside the reserved sectors is treated as absent, and the volume is still
    // accepted.
    if (p->fsInfoSector == kNoFsInfoSector || p->fsInfoSector >= p->reservedSectors) {
      p->fsInfoSector = 0;
    }
  } else if (p->rootEntries == 0) {
    return "its boot sector is damaged (no root directory)";
  }
  p->clusterCount = static_cast<uint32_t>(clusters);
  // On FAT32 rootSectors is 0, so rootOffset and dataOffset coincide and the root is found through
  // rootCluster.
  p->rootOffset = p->TableOffset() + uint64_t{p->fatCount} * p->TableBytes();
  p->dataOffset = p->rootOffset + rootSectors * p->sectorBytes;
  // The table must hold an entry for every cluster.
  if (p->TableBytes() < LinkBytesOf(*p)) {
    return "its boot sector is damaged (the table is too small)";
  }
  if (p->fatBits == 32 &&
      (p->rootCluster < kFirstCluster || p->rootCluster >= p->clusterCount + kFirstCluster)) {
    return "its boot sector is damaged (root directory cluster)";
  }
  return "";
}

}  // namespace bv
