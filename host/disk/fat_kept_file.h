// A file of a FAT volume kept for the run (see KeptFile): its directory entry as the name named
// it when it was opened, looked for again by name to tell whether the name still names it (an
// entry replaced on the volume keeps its place and changes its cluster, size or stamp), and its
// bytes read once in each epoch of the disk, as a kept host file's are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/disk/fat/fat_volume.h"
#include "host/disk/kept_file.h"

namespace bv {

class FatKeptFile : public KeptHandle {
 public:
  // `findAgain` answers the entry the file's name names now (0 with *found, or a DOS error).
  FatKeptFile(const FatVolume& volume, const FatEntry& entry, uint64_t epoch,
              std::function<int(FatEntry*, bool*)> findAgain)
      : volume_(volume), entry_(entry), findAgain_(std::move(findAgain)), checkedEpoch_(epoch) {}

  bool StillNamed(uint64_t epoch, bool* readOnly) override;
  int ReadOnly(bool* readOnly) override;
  int ReadRecord(uint64_t epoch, size_t recordSize, uint32_t index, uint8_t* record) override;

 private:
  const FatVolume& volume_;
  FatEntry entry_;
  std::function<int(FatEntry*, bool*)> findAgain_;
  uint64_t checkedEpoch_ = 0;  // the disk's epoch when the name last named this entry
  // The file's bytes as read in epoch bytesEpoch_ (see HostKeptFile).
  std::vector<uint8_t> bytes_;
  uint64_t bytesEpoch_ = 0;
};

}  // namespace bv
