// The entries of one directory of a FAT volume in their order on the disk, read a region (a
// cluster, or the fixed root of FAT12 and FAT16) at a time as they are asked for: a search or a
// check of a directory of 60 000 files holds one cluster of it, never an entry of every file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/disk/fat/fat_entry.h"

namespace bv {

class FatVolume;

class FatDirectoryCursor {
 public:
  // Takes the regions of a directory (named by its first cluster, 0 for a fixed root) from the
  // table; nothing of the directory itself is read yet. 0, kPathNotFound when its chain is
  // broken, or the read error of the table. The volume must outlive the cursor.
  int Open(const FatVolume& volume, uint32_t directory);

  // The next visible entry: a file, a directory ("." and ".." included) or the volume label,
  // with the long-name entries just before it that belong to it. 0; kNoMoreFiles after the
  // last (at the end mark, or where the directory ends); or the read error of the region it
  // lies in, after which nothing more comes.
  int Next(FatEntry* entry);

 private:
  void End();

  const FatVolume* volume_ = nullptr;
  std::vector<std::pair<uint64_t, uint64_t>> regions_;  // image offset and length of each
  size_t nextRegion_ = 0;                               // the first of regions_ not read
  std::vector<uint8_t> bytes_;                          // the region being looked at
  uint64_t regionOffset_ = 0;                           // its image offset
  size_t at_ = 0;                                       // the next slot of it
  bool ended_ = false;
  std::vector<uint64_t> longName_;  // the long-name entries just before the next short entry
  uint8_t longChecksum_ = 0;
};

}  // namespace bv
