// The check of a volume's chains before this program first writes it: every directory is
// walked from the root and each cluster marked with the file or directory that owns it. A
// cluster owned twice (two files cross-linked, a chain that loops, a directory that leads back
// to one above it), a chain that breaks, or a file whose chain is longer or shorter than its
// size says makes the volume damaged: a write would free or reuse clusters another file still
// reads, so none is made. Reading goes on where it is safe.
#include <vector>

#include "host/disk/fat/fat_volume.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

bool IsDotEntry(const FatEntry& entry) { return entry.name == "." || entry.name == ".."; }

}  // namespace

int FatVolume::CheckChains() const {
  if (chainsChecked_) return chainsDamaged_ ? kDamagedDisk : kDosOk;
  // One mark a cluster: memory follows the volume's real size.
  std::vector<bool> owned(size_t{params_.clusterCount} + kFirstCluster, false);
  bool damaged = false;
  // Marks a chain's clusters; false when one is owned already (or the chain is broken).
  auto claim = [&](uint32_t first, std::vector<uint32_t>* clusters) {
    if (!table_.ChainOf(first, clusters)) return false;
    for (uint32_t c : *clusters) {
      if (owned[c]) return false;
      owned[c] = true;
    }
    return true;
  };
  std::vector<uint32_t> directories{Root()};
  std::vector<uint32_t> clusters;
  if (Root() != 0 && !claim(Root(), &clusters)) damaged = true;
  while (!damaged && !directories.empty()) {
    const uint32_t directory = directories.back();
    directories.pop_back();
    std::vector<FatEntry> entries;
    if (int error = List(directory, &entries)) {
      // A directory whose chain breaks is damage; a read the device fails is its own error.
      if (error != kPathNotFound) return error;
      damaged = true;
      break;
    }
    for (const FatEntry& entry : entries) {
      if (entry.IsLabel() || IsDotEntry(entry)) continue;
      const uint32_t first = entry.FirstCluster();
      if (entry.IsDirectory()) {
        // A directory's chain is claimed before it is listed, so a loop of directories ends.
        if (first == 0 || !claim(first, &clusters)) {
          damaged = true;
          break;
        }
        directories.push_back(first);
        continue;
      }
      const uint64_t needed =
          (uint64_t{entry.Size()} + params_.clusterBytes - 1) / params_.clusterBytes;
      if ((first == 0) != (entry.Size() == 0) || !claim(first, &clusters) ||
          clusters.size() != needed) {
        damaged = true;
        break;
      }
    }
  }
  // A chain that stopped where the image could not give the table is a read error, not damage,
  // and the check is made again next time.
  if (int error = table_.TakeReadError(); error != kDosOk && damaged) return error;
  chainsChecked_ = true;
  chainsDamaged_ = damaged;
  return damaged ? kDamagedDisk : kDosOk;
}

}  // namespace bv
