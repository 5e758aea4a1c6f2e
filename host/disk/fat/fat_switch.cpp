// Writing files to a FAT volume in an order that keeps it consistent at every instant:
// contents to unreferenced clusters (synced), then the table (every copy, synced), then the
// directory entries in one write inside one sector where they share one, the switch; then
// the former chains freed.
#include <algorithm>
#include <cstring>

#include "host/disk/fat/fat_volume.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// A file's bytes are gathered in whole clusters, this many bytes at the most, unless one
// cluster is larger.
constexpr size_t kGatherBytes = 65536;

// FAT's size field holds 32 bits: no file reaches 4 GB.
constexpr uint64_t kLargestFile = 0xFFFFFFFFu;

}  // namespace

int FatVolume::WriteChain(const FatByteSource& source, FatChain* chain) {
  *chain = FatChain{};
  if (int error = BeforeChange()) return error;
  const size_t clusterBytes = params_.clusterBytes;
  // A buffer of whole clusters, written as runs of consecutive clusters: one write for most of
  // a file that fits where the free space is in one piece.
  const size_t perBuffer = clusterBytes >= kGatherBytes ? 1 : kGatherBytes / clusterBytes;
  std::vector<uint8_t> buffer(perBuffer * clusterBytes);
  auto fail = [&](int error) {
    ReleaseChain(*chain);
    *chain = FatChain{};
    return error;
  };
  for (bool end = false; !end;) {
    size_t filled = 0;
    while (filled < buffer.size()) {
      size_t got = 0;
      if (int error = source(buffer.data() + filled, buffer.size() - filled, &got)) {
        return fail(error);
      }
      if (got == 0) {
        end = true;
        break;
      }
      filled += got;
    }
    if (filled == 0) break;
    if (uint64_t{chain->size} + filled > kLargestFile) return fail(kDiskWriteError);
    const size_t clusters = (filled + clusterBytes - 1) / clusterBytes;
    std::fill(buffer.begin() + static_cast<ptrdiff_t>(filled),
              buffer.begin() + static_cast<ptrdiff_t>(clusters * clusterBytes), 0);
    const size_t first = chain->clusters.size();
    for (size_t i = 0; i < clusters; ++i) {
      uint32_t cluster = 0;
      if (int error = table_.Allocate(&cluster)) return fail(error);
      if (!chain->clusters.empty()) table_.SetNext(chain->clusters.back(), cluster);
      chain->clusters.push_back(cluster);
    }
    for (size_t i = first; i < chain->clusters.size();) {
      size_t run = 1;
      while (i + run < chain->clusters.size() &&
             chain->clusters[i + run] == chain->clusters[i] + run) {
        ++run;
      }
      const uint8_t* bytes = buffer.data() + (i - first) * clusterBytes;
      if (int error = io_.WriteAt(ClusterOffset(chain->clusters[i]), bytes, run * clusterBytes)) {
        return fail(error);
      }
      i += run;
    }
    chain->size += static_cast<uint32_t>(filled);
  }
  if (!chain->clusters.empty()) {
    if (int error = io_.Sync()) return fail(error);
    chain->first = chain->clusters.front();
  }
  return kDosOk;
}

void FatVolume::ReleaseChain(const FatChain& chain) {
  if (chain.clusters.empty()) return;
  for (uint32_t c : chain.clusters) table_.SetNext(c, kFreeLink);
  // Where the chain reached the table already, it would be lost clusters otherwise.
  SettleTable();
}

void FatVolume::SettleTable() {
  // A table write that failed once is tried again: a copy left behind the other would make
  // the two copies differ until the next change.
  if (FlushTable() != kDosOk) FlushTable();
}

int FatVolume::Switch(std::vector<FatSwitch>* switches) {
  auto giveBack = [&](int error) {
    for (const FatSwitch& s : *switches) ReleaseChain(s.chain);
    SettleTable();
    return error;
  };
  if (int error = FlushTable()) return giveBack(error);

  const uint32_t sectorBytes = params_.sectorBytes;
  const uint64_t sector = switches->empty() ? 0 : switches->front().offset / sectorBytes;
  bool oneSector = true;
  for (const FatSwitch& s : *switches) oneSector = oneSector && s.offset / sectorBytes == sector;
  if (oneSector && switches->size() > 1) {
    // Every entry in one write: the span from the first entry to the end of the last.
    uint64_t low = UINT64_MAX, high = 0;
    for (const FatSwitch& s : *switches) {
      low = std::min(low, s.offset);
      high = std::max(high, s.offset + kEntryBytes);
    }
    std::vector<uint8_t> span(high - low);
    if (int error = io_.ReadAt(low, span.data(), span.size())) return giveBack(error);
    for (const FatSwitch& s : *switches) std::memcpy(&span[s.offset - low], s.after, kEntryBytes);
    int error = io_.WriteAt(low, span.data(), span.size());
    if (error == kDosOk) error = io_.Sync();
    if (error != kDosOk) {
      for (const FatSwitch& s : *switches) {
        std::memcpy(&span[s.offset - low], s.before, kEntryBytes);
      }
      // Only entries known to be back free their new chains: an entry that may still name
      // one keeps it allocated (a lost cluster at worst, never a file on free clusters).
      if (io_.WriteAt(low, span.data(), span.size()) == kDosOk && io_.Sync() == kDosOk) {
        return giveBack(error);
      }
      return error;
    }
  } else {
    for (size_t i = 0; i < switches->size(); ++i) {
      const FatSwitch& s = (*switches)[i];
      int error = io_.WriteAt(s.offset, s.after, kEntryBytes);
      if (error == kDosOk) error = io_.Sync();
      if (error != kDosOk) {
        // The entries switched already are put back, last first.
        bool restored = true;
        for (size_t j = i + 1; j-- > 0;) {
          const FatSwitch& back = (*switches)[j];
          restored = io_.WriteAt(back.offset, back.before, kEntryBytes) == kDosOk && restored;
        }
        restored = io_.Sync() == kDosOk && restored;
        return restored ? giveBack(error) : error;
      }
    }
  }

  // Switched: what the former files held goes. A failure from here on leaves lost clusters
  // or a long name without its file at worst, and is not the switch's failure.
  bool changed = false;
  for (const FatSwitch& s : *switches) {
    for (uint64_t at : s.longName) {
      io_.WriteAt(at + kEntryName, &kEntryFreeMark, 1);
      changed = true;
    }
  }
  if (changed) io_.Sync();
  for (const FatSwitch& s : *switches) {
    if (s.formerFirst != 0) table_.FreeChain(s.formerFirst);
  }
  SettleTable();
  return kDosOk;
}

}  // namespace bv
