// A FAT volume's boot sector: whether a sector is one, and the volume's parameters as it gives
// them, checked against each other and against the room the volume has. Both answer "" when
// the sector is usable, else the line that says what is wrong (these checks refuse an image
// before the DOS machine starts, so they give no DOS error number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bv {

// Where a volume keeps what, in bytes from its start and in the units its boot sector gives.
struct FatParameters {
  uint32_t sectorBytes = 512;
  uint32_t clusterBytes = 0;
  uint32_t reservedSectors = 0;  // the sectors before the first copy of the table
  uint32_t fatCount = 0;         // copies of the table
  uint32_t fatSectors = 0;       // sectors of one copy
  uint32_t rootEntries = 0;      // FAT12/16: the slots of the fixed root
  uint64_t rootOffset = 0;       // FAT12/16: the fixed root's offset
  uint64_t dataOffset = 0;       // cluster 2's offset
  uint32_t clusterCount = 0;     // clusters 2 to clusterCount + 1 hold data
  uint32_t rootCluster = 0;      // FAT32: the root directory's first cluster
  uint32_t fsInfoSector = 0;     // FAT32: the FSInfo sector; 0 for none
  int fatBits = 0;               // 12, 16 or 32

  uint64_t TableOffset() const { return uint64_t{reservedSectors} * sectorBytes; }
  uint64_t TableBytes() const { return uint64_t{fatSectors} * sectorBytes; }
  // The bytes of one copy that hold the links of the volume's clusters, in whole sectors: a
  // boot sector may give its table more sectors than its clusters need, and what lies past
  // them is never read into memory.
  uint64_t LinkBytes() const;
};

// What is wrong with a sector read as a FAT boot sector; "" when it is one (a jump, sector and
// cluster sizes that are powers of two, reserved sectors, one to four tables, a volume size).
std::string FatBootSectorProblem(const uint8_t* sector, size_t size);

// The parameters of the boot sector `boot` (`size` bytes read) of a volume with room for
// `length` bytes; "" when they describe a volume this program can use, else what is wrong.
std::string FatParametersOf(const uint8_t* boot, size_t size, uint64_t length,
                            FatParameters* parameters);

}  // namespace bv
