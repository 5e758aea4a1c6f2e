// The check of a volume's chains before this program first writes it: every directory is
// walked from the root and each cluster marked with the file or directory that owns it. A
// cluster owned twice (two files cross-linked, a chain that loops, a directory that leads back
// to one above it), a chain that breaks, or a file whose chain is longer or shorter than its
// size says makes the volume damaged: a write would free or reuse clusters another file still
// reads, so none is made. Reading goes on where it is safe.
#include <cstddef>
#include <vector>

#include "host/disk/fat/fat_volume.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

bool IsDotEntry(const FatEntry& entry) { return entry.name == "." || entry.name == ".."; }

}  // namespace

int FatVolume::CheckChains() const {
  if (chainsChecked_) return chainsDamaged_ ? kDamagedDisk : kDosOk;
  std::vector<bool> owned;
  bool damaged = false;
  if (int error = MarkOwnedClusters(&owned, &damaged)) return error;
  chainsChecked_ = true;
  chainsDamaged_ = damaged;
  return damaged ? kDamagedDisk : kDosOk;
}

int FatVolume::MarkOwnedClusters(std::vector<bool>* marks, bool* damaged) const {
  // One mark a cluster: memory follows the volume's real size.
  std::vector<bool>& owned = *marks;
  owned.assign(size_t{params_.clusterCount} + kFirstCluster, false);
  *damaged = false;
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
  if (Root() != 0 && !claim(Root(), &clusters)) *damaged = true;
  while (!*damaged && !directories.empty()) {
    const uint32_t directory = directories.back();
    directories.pop_back();
    // The directory is read a cluster at a time: only the subdirectories still to be walked are
    // kept, not its entries.
    FatDirectoryCursor cursor;
    int error = cursor.Open(*this, directory);
    FatEntry entry;
    while (error == kDosOk && (error = cursor.Next(&entry)) == kDosOk) {
      if (entry.IsLabel() || IsDotEntry(entry)) continue;
      const uint32_t first = entry.FirstCluster();
      if (entry.IsDirectory()) {
        // A directory's chain is claimed before it is listed, so a loop of directories ends.
        if (first == 0 || !claim(first, &clusters)) {
          *damaged = true;
          break;
        }
        directories.push_back(first);
        continue;
      }
      const uint64_t needed =
          (uint64_t{entry.Size()} + params_.clusterBytes - 1) / params_.clusterBytes;
      if ((first == 0) != (entry.Size() == 0) || !claim(first, &clusters) ||
          clusters.size() != needed) {
        *damaged = true;
        break;
      }
    }
    if (*damaged || error == kNoMoreFiles) continue;
    // A directory whose chain breaks is damage; a read the device fails is its own error.
    if (error != kPathNotFound) return error;
    *damaged = true;
  }
  // A chain that stopped where the image could not give the table is a read error, not damage,
  // and the check is made again next time.
  if (int error = table_.TakeReadError(); error != kDosOk && *damaged) return error;
  return kDosOk;
}

int FatVolume::FreeLostChains(const std::vector<uint64_t>& lengths) {
  if (!Writable()) return kDosOk;
  // The whole table is looked at: it is read in full first.
  if (int error = BeforeChange()) return error;
  std::vector<bool> owned;
  bool damaged = false;
  if (int error = MarkOwnedClusters(&owned, &damaged)) return error;
  if (damaged) return kDamagedDisk;
  // The clusters taken that no file owns, and of those the ones another such cluster links
  // to: what is left are the heads of lost chains.
  const uint32_t end = params_.clusterCount + kFirstCluster;
  std::vector<bool> linkedTo(end, false);
  auto lost = [&](uint32_t c) {
    const uint32_t next = table_.Next(c);
    return !owned[c] && next != kFreeLink && (table_.IsEnd(next) || table_.IsDataCluster(next));
  };
  for (uint32_t c = kFirstCluster; c < end; ++c) {
    if (lost(c) && table_.IsDataCluster(table_.Next(c))) linkedTo[table_.Next(c)] = true;
  }
  // Each length frees at most one chain of exactly its clusters.
  std::vector<uint64_t> wanted;
  for (uint64_t bytes : lengths) {
    if (bytes != 0) wanted.push_back((bytes + params_.clusterBytes - 1) / params_.clusterBytes);
  }
  bool freed = false;
  std::vector<uint32_t> chain;
  for (uint32_t c = kFirstCluster; c < end && !wanted.empty(); ++c) {
    if (!lost(c) || linkedTo[c]) continue;
    if (!table_.ChainOf(c, &chain)) continue;
    bool whole = true;
    for (uint32_t k : chain) whole = whole && !owned[k];
    if (!whole) continue;
    for (size_t w = 0; w < wanted.size(); ++w) {
      if (wanted[w] != chain.size()) continue;
      if (int error = BeforeChange()) return error;
      table_.FreeChain(c);
      wanted.erase(wanted.begin() + static_cast<std::ptrdiff_t>(w));
      freed = true;
      break;
    }
  }
  return freed ? FlushTable() : kDosOk;
}

}  // namespace bv
