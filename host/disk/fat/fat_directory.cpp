// A volume's directories: the regions their entries lie in, listing and finding entries (long
// names remembered for their file), free slots (a full subdirectory grows), the bytes of new
// entries, and the changes of one entry: rewritten, moved, removed, a directory made.
#include <cstring>
#include <utility>

#include "host/disk/fat/fat_volume.h"
#include "program/status_numbers.h"

namespace bv {

uint32_t FatVolume::DirectoryOf(const FatEntry& entry) const {
  const uint32_t first = entry.FirstCluster();
  return first == 0 ? Root() : first;
}

int FatVolume::DirectoryRegions(uint32_t directory,
                                std::vector<std::pair<uint64_t, uint64_t>>* regions) const {
  regions->clear();
  if (directory == 0) {
    regions->push_back({params_.rootOffset, uint64_t{params_.rootEntries} * kEntryBytes});
    return kDosOk;
  }
  std::vector<uint32_t> clusters;
  if (!table_.ChainOf(directory, &clusters)) {
    if (int error = table_.TakeReadError()) return error;  // the table, not the chain, failed
    return kPathNotFound;
  }
  for (uint32_t c : clusters) regions->push_back({ClusterOffset(c), params_.clusterBytes});
  return kDosOk;
}

int FatVolume::ReadSlot(uint64_t offset, uint8_t raw[kEntryBytes]) const {
  return io_.ReadAt(offset, raw, kEntryBytes);
}

int FatVolume::List(uint32_t directory, std::vector<FatEntry>* entries) const {
  entries->clear();
  return Walk(directory, [entries](FatEntry&& entry) { entries->push_back(std::move(entry)); });
}

int FatVolume::Walk(uint32_t directory, const std::function<void(FatEntry&&)>& visit) const {
  FatDirectoryCursor cursor;
  if (int error = cursor.Open(*this, directory)) return error;
  for (;;) {
    FatEntry entry;
    const int error = cursor.Next(&entry);
    if (error == kNoMoreFiles) return kDosOk;
    if (error != kDosOk) return error;
    visit(std::move(entry));
  }
}

int FatVolume::Find(uint32_t directory, const std::string& name11, FatEntry* entry,
                    bool* found) const {
  *found = false;
  bool seen = false;
  // The whole directory is read, as a listing reads it, though only the first match is kept.
  const int error = Walk(directory, [&](FatEntry&& e) {
    if (seen || e.IsLabel() || !EntryHasName(e.raw, name11)) return;
    *entry = std::move(e);
    seen = true;
  });
  if (error != kDosOk) return error;
  *found = seen;
  return kDosOk;
}

int FatVolume::FreeSlot(uint32_t directory, const std::set<uint64_t>& taken, uint64_t* offset) {
  std::vector<std::pair<uint64_t, uint64_t>> regions;
  if (int error = DirectoryRegions(directory, &regions)) return error;
  std::vector<uint8_t> bytes;
  for (const auto& [start, length] : regions) {
    bytes.resize(length);
    if (int error = io_.ReadAt(start, bytes.data(), bytes.size())) return error;
    for (uint64_t at = 0; at + kEntryBytes <= length; at += kEntryBytes) {
      const uint8_t first = bytes[at + kEntryName];
      if ((first == kEntryEndMark || first == kEntryFreeMark) && taken.count(start + at) == 0) {
        *offset = start + at;
        return kDosOk;
      }
    }
  }
  if (directory == 0) return kAccessDenied;  // the fixed root of FAT12 and FAT16 is full
  // The directory grows by a zeroed cluster, written before the chain leads to it.
  if (int error = BeforeChange()) return error;
  uint32_t cluster = 0;
  if (int error = table_.Allocate(&cluster)) return error;
  std::vector<uint8_t> zeros(params_.clusterBytes, 0);
  int error = io_.WriteAt(ClusterOffset(cluster), zeros.data(), zeros.size());
  if (error == kDosOk) error = io_.Sync();
  if (error != kDosOk) {
    table_.SetNext(cluster, kFreeLink);
    return error;
  }
  std::vector<uint32_t> clusters;
  table_.ChainOf(directory, &clusters);
  table_.SetNext(clusters.back(), cluster);
  if (int error = FlushTable()) return error;
  *offset = ClusterOffset(cluster);
  return kDosOk;
}

void FatVolume::FillEntry(uint8_t raw[kEntryBytes], const std::string& name11, uint8_t attributes,
                          const FatStamp& stamp, uint32_t first, uint32_t size) {
  std::memset(raw, 0, kEntryBytes);
  std::memcpy(raw + kEntryName, name11.data(), kEntryNameBytes);
  raw[kEntryAttributes] = attributes;
  // Created, last written and last read on the same day, as DOS leaves a new file.
  Put16(raw + kEntryCreationTime, stamp.time);
  Put16(raw + kEntryCreationDate, stamp.date);
  Put16(raw + kEntryAccessDate, stamp.date);
  Put16(raw + kEntryFirstClusterHigh, first >> 16);
  Put16(raw + kEntryWriteTime, stamp.time);
  Put16(raw + kEntryWriteDate, stamp.date);
  Put16(raw + kEntryFirstClusterLow, first & 0xFFFF);
  Put32(raw + kEntrySize, size);
}

void FatVolume::FillReplacingEntry(uint8_t raw[kEntryBytes], const FatEntry& former,
                                   const std::string& name11, uint8_t attributes,
                                   const FatStamp& stamp, uint32_t first, uint32_t size) {
  FillEntry(raw, name11, attributes, stamp, first, size);
  raw[kEntryCase] = former.raw[kEntryCase];  // the case of name and extension
  std::memcpy(raw + kEntryCreationTenths, former.raw + kEntryCreationTenths, kEntryCreationBytes);
}

int FatVolume::RewriteEntry(const FatEntry& entry, const uint8_t after[kEntryBytes]) {
  if (int error = BeforeChange()) return error;
  if (int error = io_.WriteAt(entry.offset, after, kEntryBytes)) return error;
  return io_.Sync();
}

int FatVolume::SetStamp(const FatEntry& entry, const FatStamp& stamp) {
  uint8_t after[kEntryBytes];
  std::memcpy(after, entry.raw, kEntryBytes);
  Put16(after + kEntryWriteTime, stamp.time);
  Put16(after + kEntryWriteDate, stamp.date);
  return RewriteEntry(entry, after);
}

int FatVolume::SetAttributes(const FatEntry& entry, uint8_t attributes) {
  uint8_t after[kEntryBytes];
  std::memcpy(after, entry.raw, kEntryBytes);
  after[kEntryAttributes] = attributes;
  return RewriteEntry(entry, after);
}

int FatVolume::RemoveLongName(const FatEntry& entry) {
  for (uint64_t at : entry.longName) {
    if (int error = io_.WriteAt(at + kEntryName, &kEntryFreeMark, 1)) return error;
  }
  if (entry.longName.empty()) return kDosOk;
  return io_.Sync();
}

int FatVolume::Remove(const FatEntry& entry) {
  if (int error = BeforeChange()) return error;
  if (int error = RemoveLongName(entry)) return error;
  if (int error = io_.WriteAt(entry.offset + kEntryName, &kEntryFreeMark, 1)) return error;
  if (int error = io_.Sync()) return error;
  table_.FreeChain(entry.FirstCluster());
  SettleTable();  // a failure leaves lost clusters, the file is gone
  return kDosOk;
}

int FatVolume::Move(const FatEntry& entry, uint64_t slot, const std::string& name11) {
  if (int error = BeforeChange()) return error;
  uint8_t after[kEntryBytes];
  std::memcpy(after, entry.raw, kEntryBytes);
  std::memcpy(after + kEntryName, name11.data(), kEntryNameBytes);
  after[kEntryCase] = 0;  // no lower-case display flags for a name this program gave
  if (int error = RemoveLongName(entry)) return error;
  if (slot == entry.offset) {
    if (int error = io_.WriteAt(slot, after, kEntryBytes)) return error;
    return io_.Sync();
  }
  // Never two entries for one chain: the old slot goes first (at worst lost clusters), and
  // comes back when the new one cannot be written.
  if (int error = io_.WriteAt(entry.offset + kEntryName, &kEntryFreeMark, 1)) return error;
  if (int error = io_.Sync()) return error;
  int error = io_.WriteAt(slot, after, kEntryBytes);
  if (error == kDosOk) error = io_.Sync();
  if (error != kDosOk &&
      io_.WriteAt(entry.offset + kEntryName, entry.raw + kEntryName, 1) == kDosOk) {
    io_.Sync();
  }
  return error;
}

int FatVolume::MakeDirectory(uint32_t parent, uint64_t slot, const std::string& name11,
                             const FatStamp& stamp) {
  if (int error = BeforeChange()) return error;
  uint32_t cluster = 0;
  if (int error = table_.Allocate(&cluster)) return error;
  std::vector<uint8_t> bytes(params_.clusterBytes, 0);
  FillEntry(&bytes[0], ".          ", kFatDirectory, stamp, cluster, 0);
  // ".." of a child of the root names cluster 0, FAT32's root included.
  FillEntry(&bytes[kEntryBytes], "..         ", kFatDirectory, stamp, parent == Root() ? 0 : parent,
            0);
  int error = io_.WriteAt(ClusterOffset(cluster), bytes.data(), bytes.size());
  if (error == kDosOk) error = io_.Sync();
  if (error == kDosOk) error = FlushTable();
  if (error != kDosOk) {
    table_.SetNext(cluster, kFreeLink);
    SettleTable();
    return error;
  }
  uint8_t entry[kEntryBytes], before[kEntryBytes];
  if (int error = ReadSlot(slot, before)) return error;
  FillEntry(entry, name11, kFatDirectory, stamp, cluster, 0);
  error = io_.WriteAt(slot, entry, kEntryBytes);
  if (error == kDosOk) error = io_.Sync();
  // The cluster is given back only once the slot is known to be free again.
  if (error != kDosOk && io_.WriteAt(slot, before, kEntryBytes) == kDosOk && io_.Sync() == kDosOk) {
    table_.SetNext(cluster, kFreeLink);
    SettleTable();
  }
  return error;
}

}  // namespace bv
