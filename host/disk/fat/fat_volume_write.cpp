// Writing a FAT volume in an order that keeps it consistent at every instant: contents to
// unreferenced clusters (synced), then the table (every copy, synced), then the directory
// entry in one write inside one sector, then the former chain freed.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/disk/fat/fat_layout.h"
#include "host/disk/fat/fat_volume.h"

namespace bv {

void FatVolume::FillEntry(uint8_t raw[32], const std::string& name11, uint8_t attributes,
                          const FatStamp& stamp, uint32_t first, uint32_t size) {
  std::memset(raw, 0, 32);
  std::memcpy(raw, name11.data(), 11);
  raw[11] = attributes;
  // Created, last written and last read on the same day, as DOS leaves a new file.
  Put16(raw + 14, stamp.time);
  Put16(raw + 16, stamp.date);
  Put16(raw + 18, stamp.date);
  Put16(raw + 20, first >> 16);
  Put16(raw + 22, stamp.time);
  Put16(raw + 24, stamp.date);
  Put16(raw + 26, first & 0xFFFF);
  Put32(raw + 28, size);
}

void FatVolume::FillReplacingEntry(uint8_t raw[32], const FatEntry& former,
                                   const std::string& name11, uint8_t attributes,
                                   const FatStamp& stamp, uint32_t first, uint32_t size) {
  FillEntry(raw, name11, attributes, stamp, first, size);
  raw[12] = former.raw[12];                   // the case of name and extension
  std::memcpy(raw + 13, former.raw + 13, 5);  // creation time and date
}

int FatVolume::WriteAt(uint64_t offset, const uint8_t* buffer, size_t size) {
  if (!writable_) return 5;
  // A failed write of the tests' faults reaches nothing, as a sector the disk could not write.
  if (failThis_ && failThis_()) return 101;
  size_t done = 0;
  while (done < size) {
    ssize_t put =
        pwrite(fd_, buffer + done, size - done, static_cast<off_t>(base_ + offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return 101;  // a full disk or an I/O error: the write fails
    done += static_cast<size_t>(put);
  }
  return 0;
}

int FatVolume::Sync() {
  if (failThis_ && failThis_()) return 101;
  return fdatasync(fd_) == 0 ? 0 : 101;
}

int FatVolume::BeforeChange() {
  if (!writable_) return 5;
  if (fsInfoChecked_ || fsInfoSector_ == 0) return 0;
  uint8_t info[512];
  if (int error = ReadAt(uint64_t{fsInfoSector_} * sectorBytes_, info, sizeof info)) return error;
  fsInfoChecked_ = true;
  // Without its signatures the sector is no FSInfo sector, and is left alone.
  if (Le32(info) != 0x41615252 || Le32(info + 484) != 0x61417272) fsInfoSector_ = 0;
  return 0;
}

int FatVolume::Allocate(uint32_t* cluster) {
  if (freeClusters_ == 0) return 101;
  const uint32_t end = clusterCount_ + 2;
  if (nextFree_ < 2 || nextFree_ >= end) nextFree_ = 2;
  for (uint32_t n = 0, c = nextFree_; n < clusterCount_; ++n, c = c + 1 >= end ? 2 : c + 1) {
    if (Next(c) == 0) {
      SetNext(c, EndMark());
      *cluster = c;
      nextFree_ = c + 1 >= end ? 2 : c + 1;
      return 0;
    }
  }
  return 101;
}

void FatVolume::FreeChain(uint32_t first) {
  std::vector<uint32_t> clusters;
  ChainOf(first, &clusters);
  for (uint32_t c : clusters) SetNext(c, 0);
}

int FatVolume::FlushTable() {
  if (dirtySectors_.empty()) return 0;
  if (int error = BeforeChange()) return error;
  const uint64_t tableStart = uint64_t{reservedSectors_} * sectorBytes_;
  for (uint32_t copy = 0; copy < fatCount_; ++copy) {
    const uint64_t copyStart = tableStart + uint64_t{copy} * fatSectors_ * sectorBytes_;
    // Runs of consecutive changed sectors go in one write each.
    for (auto it = dirtySectors_.begin(); it != dirtySectors_.end();) {
      uint32_t first = *it, last = *it;
      for (++it; it != dirtySectors_.end() && *it == last + 1; ++it) last = *it;
      const size_t at = size_t{first} * sectorBytes_;
      const size_t bytes = size_t{last - first + 1} * sectorBytes_;
      if (int error = WriteAt(copyStart + at, &table_[at], bytes)) return error;
    }
  }
  // FAT32 keeps the free-cluster count and where to look for the next free one; they go with
  // the table's sectors, under the same sync.
  if (fsInfoSector_ != 0) {
    uint8_t counts[8];
    Put32(counts, freeClusters_);
    Put32(counts + 4, nextFree_);
    if (int error = WriteAt(uint64_t{fsInfoSector_} * sectorBytes_ + 488, counts, 8)) {
      return error;
    }
  }
  if (int error = Sync()) return error;
  dirtySectors_.clear();
  return 0;
}

int FatVolume::WriteChain(const FatByteSource& source, FatChain* chain) {
  *chain = FatChain{};
  if (int error = BeforeChange()) return error;
  // A buffer of whole clusters, written as runs of consecutive clusters: one write for most of
  // a file that fits where the free space is in one piece.
  const size_t perBuffer = clusterBytes_ >= 65536 ? 1 : 65536 / clusterBytes_;
  std::vector<uint8_t> buffer(perBuffer * clusterBytes_);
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
    if (uint64_t{chain->size} + filled > 0xFFFFFFFFu) return fail(101);  // FAT's 4 GB limit
    const size_t clusters = (filled + clusterBytes_ - 1) / clusterBytes_;
    std::fill(buffer.begin() + static_cast<ptrdiff_t>(filled),
              buffer.begin() + static_cast<ptrdiff_t>(clusters * clusterBytes_), 0);
    const size_t first = chain->clusters.size();
    for (size_t i = 0; i < clusters; ++i) {
      uint32_t cluster = 0;
      if (int error = Allocate(&cluster)) return fail(error);
      if (!chain->clusters.empty()) SetNext(chain->clusters.back(), cluster);
      chain->clusters.push_back(cluster);
    }
    for (size_t i = first; i < chain->clusters.size();) {
      size_t run = 1;
      while (i + run < chain->clusters.size() &&
             chain->clusters[i + run] == chain->clusters[i] + run) {
        ++run;
      }
      const uint8_t* bytes = buffer.data() + (i - first) * clusterBytes_;
      if (int error = WriteAt(ClusterOffset(chain->clusters[i]), bytes, run * clusterBytes_)) {
        return fail(error);
      }
      i += run;
    }
    chain->size += static_cast<uint32_t>(filled);
  }
  if (!chain->clusters.empty()) {
    if (int error = Sync()) return fail(error);
    chain->first = chain->clusters.front();
  }
  return 0;
}

void FatVolume::ReleaseChain(const FatChain& chain) {
  if (chain.clusters.empty()) return;
  for (uint32_t c : chain.clusters) SetNext(c, 0);
  // Where the chain reached the table already, it would be lost clusters otherwise.
  SettleTable();
}

void FatVolume::SettleTable() {
  // A table write that failed once is tried again: a copy left behind the other would make
  // the two copies differ until the next change.
  if (FlushTable() != 0) FlushTable();
}

int FatVolume::FreeSlot(uint32_t directory, const std::set<uint64_t>& taken, uint64_t* offset) {
  std::vector<std::pair<uint64_t, uint64_t>> regions;
  if (int error = DirectoryRegions(directory, &regions)) return error;
  std::vector<uint8_t> bytes;
  for (const auto& [start, length] : regions) {
    bytes.resize(length);
    if (int error = ReadAt(start, bytes.data(), bytes.size())) return error;
    for (uint64_t at = 0; at + 32 <= length; at += 32) {
      if ((bytes[at] == 0x00 || bytes[at] == 0xE5) && taken.count(start + at) == 0) {
        *offset = start + at;
        return 0;
      }
    }
  }
  if (directory == 0) return 5;  // the fixed root of FAT12 and FAT16 is full
  // The directory grows by a zeroed cluster, written before the chain leads to it.
  if (int error = BeforeChange()) return error;
  uint32_t cluster = 0;
  if (int error = Allocate(&cluster)) return error;
  std::vector<uint8_t> zeros(clusterBytes_, 0);
  int error = WriteAt(ClusterOffset(cluster), zeros.data(), zeros.size());
  if (error == 0) error = Sync();
  if (error != 0) {
    SetNext(cluster, 0);
    return error;
  }
  std::vector<uint32_t> clusters;
  ChainOf(directory, &clusters);
  SetNext(clusters.back(), cluster);
  if (int error = FlushTable()) return error;
  *offset = ClusterOffset(cluster);
  return 0;
}

int FatVolume::Switch(std::vector<FatSwitch>* switches) {
  auto giveBack = [&](int error) {
    for (const FatSwitch& s : *switches) ReleaseChain(s.chain);
    SettleTable();
    return error;
  };
  if (int error = FlushTable()) return giveBack(error);

  const uint64_t sector = switches->empty() ? 0 : switches->front().offset / sectorBytes_;
  bool oneSector = true;
  for (const FatSwitch& s : *switches) oneSector = oneSector && s.offset / sectorBytes_ == sector;
  if (oneSector && switches->size() > 1) {
    // Every entry in one write: the span from the first entry to the end of the last.
    uint64_t low = UINT64_MAX, high = 0;
    for (const FatSwitch& s : *switches) {
      low = std::min(low, s.offset);
      high = std::max(high, s.offset + 32);
    }
    std::vector<uint8_t> span(high - low);
    if (int error = ReadAt(low, span.data(), span.size())) return giveBack(error);
    for (const FatSwitch& s : *switches) std::memcpy(&span[s.offset - low], s.after, 32);
    int error = WriteAt(low, span.data(), span.size());
    if (error == 0) error = Sync();
    if (error != 0) {
      for (const FatSwitch& s : *switches) std::memcpy(&span[s.offset - low], s.before, 32);
      // Only entries known to be back free their new chains: an entry that may still name
      // one keeps it allocated (a lost cluster at worst, never a file on free clusters).
      if (WriteAt(low, span.data(), span.size()) == 0 && Sync() == 0) return giveBack(error);
      return error;
    }
  } else {
    for (size_t i = 0; i < switches->size(); ++i) {
      const FatSwitch& s = (*switches)[i];
      int error = WriteAt(s.offset, s.after, 32);
      if (error == 0) error = Sync();
      if (error != 0) {
        // The entries switched already are put back, last first.
        bool restored = true;
        for (size_t j = i + 1; j-- > 0;) {
          restored = WriteAt((*switches)[j].offset, (*switches)[j].before, 32) == 0 && restored;
        }
        restored = Sync() == 0 && restored;
        return restored ? giveBack(error) : error;
      }
    }
  }

  // Switched: what the former files held goes. A failure from here on leaves lost clusters
  // or a long name without its file at worst, and is not the switch's failure.
  bool changed = false;
  for (const FatSwitch& s : *switches) {
    for (uint64_t at : s.longName) {
      const uint8_t freeMark = 0xE5;
      WriteAt(at, &freeMark, 1);
      changed = true;
    }
  }
  if (changed) Sync();
  for (const FatSwitch& s : *switches) {
    if (s.formerFirst != 0) FreeChain(s.formerFirst);
  }
  SettleTable();
  return 0;
}

int FatVolume::RewriteEntry(const FatEntry& entry, const uint8_t after[32]) {
  if (int error = BeforeChange()) return error;
  if (int error = WriteAt(entry.offset, after, 32)) return error;
  return Sync();
}

int FatVolume::SetStamp(const FatEntry& entry, const FatStamp& stamp) {
  uint8_t after[32];
  std::memcpy(after, entry.raw, 32);
  Put16(after + 22, stamp.time);
  Put16(after + 24, stamp.date);
  return RewriteEntry(entry, after);
}

int FatVolume::SetAttributes(const FatEntry& entry, uint8_t attributes) {
  uint8_t after[32];
  std::memcpy(after, entry.raw, 32);
  after[11] = attributes;
  return RewriteEntry(entry, after);
}

int FatVolume::Remove(const FatEntry& entry) {
  if (int error = BeforeChange()) return error;
  const uint8_t freeMark = 0xE5;
  // The long names first: a short entry without them is still a whole file.
  for (uint64_t at : entry.longName) {
    if (int error = WriteAt(at, &freeMark, 1)) return error;
  }
  if (!entry.longName.empty()) {
    if (int error = Sync()) return error;
  }
  if (int error = WriteAt(entry.offset, &freeMark, 1)) return error;
  if (int error = Sync()) return error;
  FreeChain(entry.FirstCluster());
  SettleTable();  // a failure leaves lost clusters, the file is gone
  return 0;
}

int FatVolume::Move(const FatEntry& entry, uint64_t slot, const std::string& name11) {
  if (int error = BeforeChange()) return error;
  uint8_t after[32];
  std::memcpy(after, entry.raw, 32);
  std::memcpy(after, name11.data(), 11);
  after[12] = 0;  // no lower-case display flags for a name this program gave
  const uint8_t freeMark = 0xE5;
  for (uint64_t at : entry.longName) {
    if (int error = WriteAt(at, &freeMark, 1)) return error;
  }
  if (!entry.longName.empty()) {
    if (int error = Sync()) return error;
  }
  if (slot == entry.offset) {
    if (int error = WriteAt(slot, after, 32)) return error;
    return Sync();
  }
  // Never two entries for one chain: the old slot goes first (at worst lost clusters), and
  // comes back when the new one cannot be written.
  if (int error = WriteAt(entry.offset, &freeMark, 1)) return error;
  if (int error = Sync()) return error;
  int error = WriteAt(slot, after, 32);
  if (error == 0) error = Sync();
  if (error != 0 && WriteAt(entry.offset, entry.raw, 1) == 0) Sync();
  return error;
}

int FatVolume::MakeDirectory(uint32_t parent, uint64_t slot, const std::string& name11,
                             const FatStamp& stamp) {
  if (int error = BeforeChange()) return error;
  uint32_t cluster = 0;
  if (int error = Allocate(&cluster)) return error;
  std::vector<uint8_t> bytes(clusterBytes_, 0);
  FillEntry(&bytes[0], ".          ", 0x10, stamp, cluster, 0);
  // ".." of a child of the root names cluster 0, FAT32's root included.
  FillEntry(&bytes[32], "..         ", 0x10, stamp, parent == Root() ? 0 : parent, 0);
  int error = WriteAt(ClusterOffset(cluster), bytes.data(), bytes.size());
  if (error == 0) error = Sync();
  if (error == 0) error = FlushTable();
  if (error != 0) {
    SetNext(cluster, 0);
    SettleTable();
    return error;
  }
  uint8_t entry[32], before[32];
  if (int error = ReadSlot(slot, before)) return error;
  FillEntry(entry, name11, 0x10, stamp, cluster, 0);
  error = WriteAt(slot, entry, 32);
  if (error == 0) error = Sync();
  // The cluster is given back only once the slot is known to be free again.
  if (error != 0 && WriteAt(slot, before, 32) == 0 && Sync() == 0) {
    SetNext(cluster, 0);
    SettleTable();
  }
  return error;
}

}  // namespace bv
