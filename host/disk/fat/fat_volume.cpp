// Opening a FAT volume and reading it: the boot sector's parameters, the table, cluster
// chains, directories and files.
#include "host/disk/fat/fat_volume.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "host/disk/fat/fat_layout.h"

namespace bv {

namespace {

bool PowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The DOS name of an entry's 11 name bytes: blanks trimmed, a point before the extension.
std::string DosNameOfSlot(const uint8_t* raw) {
  std::string name(reinterpret_cast<const char*>(raw), 8);
  std::string extension(reinterpret_cast<const char*>(raw + 8), 3);
  if (static_cast<uint8_t>(name[0]) == 0x05) name[0] = static_cast<char>(0xE5);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!extension.empty() && extension.back() == ' ') extension.pop_back();
  std::string dos = extension.empty() ? name : name + "." + extension;
  for (char& c : dos) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return dos;
}

// The checksum of a short name that its long-name entries carry.
uint8_t LongNameChecksum(const uint8_t* raw) {
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + raw[i]);
  return sum;
}

}  // namespace

uint32_t FatEntry::FirstCluster() const {
  return (uint32_t{Le16(raw + 20)} << 16) | Le16(raw + 26);
}
uint32_t FatEntry::Size() const { return Le32(raw + 28); }
FatStamp FatEntry::Stamp() const { return FatStamp{Le16(raw + 24), Le16(raw + 22)}; }

std::string FatNameOf(const std::string& dosName) {
  if (dosName == "." || dosName == "..") return dosName + std::string(11 - dosName.size(), ' ');
  size_t point = dosName.find('.');
  std::string name = dosName.substr(0, point);
  std::string extension = point == std::string::npos ? "" : dosName.substr(point + 1);
  if (!IsShortName(name, extension)) return "";
  std::string fcb(11, ' ');
  for (size_t i = 0; i < name.size(); ++i) {
    fcb[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  }
  for (size_t i = 0; i < extension.size(); ++i) {
    fcb[8 + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(extension[i])));
  }
  // A first byte of E5h marks a free slot on the disk; the name keeps it as 05h.
  if (static_cast<uint8_t>(fcb[0]) == 0xE5) fcb[0] = 0x05;
  return fcb;
}

std::string FatBootSectorProblem(const uint8_t* s, size_t size) {
  if (size < 512) return "the image is too small to hold a boot sector";
  if (s[0] != 0xEB && s[0] != 0xE9) return "its first sector is no FAT boot sector";
  const uint32_t sectorBytes = Le16(s + 11);
  if (sectorBytes < 512 || sectorBytes > 4096 || !PowerOfTwo(sectorBytes)) {
    return "its boot sector gives no usable sector size";
  }
  if (!PowerOfTwo(s[13]) || Le16(s + 14) == 0 || s[16] == 0 || s[16] > 4) {
    return "its boot sector is damaged (cluster size, reserved sectors or tables)";
  }
  const uint32_t total = Le16(s + 19) != 0 ? Le16(s + 19) : Le32(s + 32);
  const uint32_t fatSectors = Le16(s + 22) != 0 ? Le16(s + 22) : Le32(s + 36);
  if (total == 0 || fatSectors == 0) return "its boot sector is damaged (volume or table size)";
  return "";
}

FatVolume::~FatVolume() { Close(); }

std::string FatVolume::Open(int fd, uint64_t offset, uint64_t length, bool writable) {
  std::string problem = ReadParameters(fd, offset, length, writable);
  if (!problem.empty()) {
    close(fd);
    fd_ = -1;
  }
  return problem;
}

std::string FatVolume::ReadParameters(int fd, uint64_t offset, uint64_t length, bool writable) {
  fd_ = fd;
  writable_ = writable;
  base_ = offset;
  uint8_t boot[4096];
  ssize_t got = pread(fd_, boot, sizeof boot, static_cast<off_t>(base_));
  if (got < 512) return "the image is too small to hold a boot sector";
  if (std::string problem = FatBootSectorProblem(boot, static_cast<size_t>(got));
      !problem.empty()) {
    return problem;
  }
  sectorBytes_ = Le16(boot + 11);
  clusterBytes_ = sectorBytes_ * boot[13];
  reservedSectors_ = Le16(boot + 14);
  fatCount_ = boot[16];
  rootEntries_ = Le16(boot + 17);
  const uint64_t totalSectors = Le16(boot + 19) != 0 ? Le16(boot + 19) : Le32(boot + 32);
  fatSectors_ = Le16(boot + 22) != 0 ? Le16(boot + 22) : Le32(boot + 36);
  const uint64_t rootSectors = (uint64_t{rootEntries_} * 32 + sectorBytes_ - 1) / sectorBytes_;
  const uint64_t metaSectors = reservedSectors_ + uint64_t{fatCount_} * fatSectors_ + rootSectors;
  if (metaSectors >= totalSectors) return "its boot sector is damaged (no room for data)";
  if (totalSectors * sectorBytes_ > length) return "the image is shorter than its FAT volume";
  const uint64_t clusters = (totalSectors - metaSectors) / boot[13];
  fatBits_ = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
  if (fatBits_ == 32) {
    if (Le16(boot + 22) != 0 || rootEntries_ != 0) return "its boot sector is damaged";
    rootCluster_ = Le32(boot + 44);
    fsInfoSector_ = Le16(boot + 48);
    if (fsInfoSector_ == 0xFFFF || fsInfoSector_ >= reservedSectors_) fsInfoSector_ = 0;
  } else if (rootEntries_ == 0) {
    return "its boot sector is damaged (no root directory)";
  }
  clusterCount_ = static_cast<uint32_t>(clusters);
  rootOffset_ = (uint64_t{reservedSectors_} + uint64_t{fatCount_} * fatSectors_) * sectorBytes_;
  dataOffset_ = rootOffset_ + rootSectors * sectorBytes_;
  // The table must hold an entry for every cluster.
  const uint64_t tableBytes = uint64_t{fatSectors_} * sectorBytes_;
  const uint64_t needed = fatBits_ == 12   ? (uint64_t{clusterCount_} + 2) * 3 / 2 + 1
                          : fatBits_ == 16 ? (uint64_t{clusterCount_} + 2) * 2
                                           : (uint64_t{clusterCount_} + 2) * 4;
  if (tableBytes < needed) return "its boot sector is damaged (the table is too small)";
  if (fatBits_ == 32 && (rootCluster_ < 2 || rootCluster_ >= clusterCount_ + 2)) {
    return "its boot sector is damaged (root directory cluster)";
  }
  table_.resize(tableBytes);
  if (ReadAt(uint64_t{reservedSectors_} * sectorBytes_, table_.data(), table_.size()) != 0) {
    return "its allocation table cannot be read";
  }
  freeClusters_ = 0;
  for (uint32_t c = 2; c < clusterCount_ + 2; ++c) {
    if (Next(c) == 0) ++freeClusters_;
  }
  return "";
}

void FatVolume::Close() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

uint32_t FatVolume::Next(uint32_t cluster) const {
  switch (fatBits_) {
    case 12: {
      const size_t at = cluster + cluster / 2;
      const uint16_t pair = Le16(&table_[at]);
      return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
    }
    case 16:
      return Le16(&table_[size_t{cluster} * 2]);
    default:
      return Le32(&table_[size_t{cluster} * 4]) & 0x0FFFFFFF;
  }
}

void FatVolume::SetNext(uint32_t cluster, uint32_t value) {
  const uint32_t before = Next(cluster);
  size_t at = 0, bytes = 0;
  switch (fatBits_) {
    case 12: {
      at = cluster + cluster / 2;
      bytes = 2;
      uint16_t pair = Le16(&table_[at]);
      pair = (cluster & 1) ? static_cast<uint16_t>((pair & 0x000F) | (value << 4))
                           : static_cast<uint16_t>((pair & 0xF000) | (value & 0xFFF));
      table_[at] = static_cast<uint8_t>(pair);
      table_[at + 1] = static_cast<uint8_t>(pair >> 8);
      break;
    }
    case 16:
      at = size_t{cluster} * 2;
      bytes = 2;
      table_[at] = static_cast<uint8_t>(value);
      table_[at + 1] = static_cast<uint8_t>(value >> 8);
      break;
    default: {
      at = size_t{cluster} * 4;
      bytes = 4;
      // The top four bits are reserved and kept.
      const uint32_t word = (Le32(&table_[at]) & 0xF0000000) | (value & 0x0FFFFFFF);
      for (size_t i = 0; i < 4; ++i) table_[at + i] = static_cast<uint8_t>(word >> (8 * i));
      break;
    }
  }
  dirtySectors_.insert(static_cast<uint32_t>(at / sectorBytes_));
  dirtySectors_.insert(static_cast<uint32_t>((at + bytes - 1) / sectorBytes_));
  if (before == 0 && value != 0) --freeClusters_;
  if (before != 0 && value == 0) ++freeClusters_;
}

bool FatVolume::IsEnd(uint32_t value) const {
  return value >= (fatBits_ == 12 ? 0xFF8u : fatBits_ == 16 ? 0xFFF8u : 0x0FFFFFF8u);
}

uint32_t FatVolume::EndMark() const {
  return fatBits_ == 12 ? 0xFFF : fatBits_ == 16 ? 0xFFFF : 0x0FFFFFFF;
}

uint64_t FatVolume::ClusterOffset(uint32_t cluster) const {
  return dataOffset_ + uint64_t{cluster - 2} * clusterBytes_;
}

bool FatVolume::ChainOf(uint32_t first, std::vector<uint32_t>* clusters) const {
  clusters->clear();
  uint32_t c = first;
  while (c >= 2 && c < clusterCount_ + 2) {
    if (clusters->size() > clusterCount_) return false;  // a loop
    clusters->push_back(c);
    const uint32_t next = Next(c);
    if (IsEnd(next)) return true;
    c = next;
  }
  return first == 0;
}

uint32_t FatVolume::DirectoryOf(const FatEntry& entry) const {
  const uint32_t first = entry.FirstCluster();
  return first == 0 ? Root() : first;
}

int FatVolume::ReadAt(uint64_t offset, uint8_t* buffer, size_t size) const {
  size_t done = 0;
  while (done < size) {
    ssize_t got = pread(fd_, buffer + done, size - done, static_cast<off_t>(base_ + offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 100;
    done += static_cast<size_t>(got);
  }
  return 0;
}

int FatVolume::ReadSlot(uint64_t offset, uint8_t raw[32]) const { return ReadAt(offset, raw, 32); }

int FatVolume::DirectoryRegions(uint32_t directory,
                                std::vector<std::pair<uint64_t, uint64_t>>* regions) const {
  regions->clear();
  if (directory == 0) {
    regions->push_back({rootOffset_, uint64_t{rootEntries_} * 32});
    return 0;
  }
  std::vector<uint32_t> clusters;
  if (!ChainOf(directory, &clusters)) return 3;
  for (uint32_t c : clusters) regions->push_back({ClusterOffset(c), clusterBytes_});
  return 0;
}

int FatVolume::List(uint32_t directory, std::vector<FatEntry>* entries) const {
  entries->clear();
  std::vector<std::pair<uint64_t, uint64_t>> regions;
  if (int error = DirectoryRegions(directory, &regions)) return error;
  std::vector<uint64_t> longName;  // the long-name entries just before the next short entry
  uint8_t longChecksum = 0;
  std::vector<uint8_t> bytes;
  for (const auto& [offset, length] : regions) {
    bytes.resize(length);
    if (int error = ReadAt(offset, bytes.data(), bytes.size())) return error;
    for (uint64_t at = 0; at + 32 <= length; at += 32) {
      const uint8_t* raw = &bytes[at];
      if (raw[0] == 0x00) return 0;  // no entry after this one is in use
      if (raw[0] == 0xE5) {
        longName.clear();
        continue;
      }
      if ((raw[11] & 0x3F) == 0x0F) {
        // A long name: skipped as DOS skips it, remembered for its file.
        if (longName.empty() || raw[13] != longChecksum) longName.clear();
        longChecksum = raw[13];
        longName.push_back(offset + at);
        continue;
      }
      FatEntry entry;
      std::memcpy(entry.raw, raw, 32);
      entry.offset = offset + at;
      if (!longName.empty() && longChecksum == LongNameChecksum(raw)) entry.longName = longName;
      longName.clear();
      entry.name = DosNameOfSlot(raw);
      entries->push_back(std::move(entry));
    }
  }
  return 0;
}

int FatVolume::Find(uint32_t directory, const std::string& name11, FatEntry* entry,
                    bool* found) const {
  *found = false;
  std::vector<FatEntry> entries;
  if (int error = List(directory, &entries)) return error;
  for (FatEntry& e : entries) {
    if (e.IsLabel()) continue;
    bool same = true;
    for (size_t i = 0; i < 11 && same; ++i) {
      same = std::toupper(e.raw[i]) == static_cast<unsigned char>(name11[i]);
    }
    if (same) {
      *entry = std::move(e);
      *found = true;
      return 0;
    }
  }
  return 0;
}

int FatVolume::Read(const FatEntry& file, uint64_t offset, uint8_t* buffer, size_t size,
                    size_t* got) const {
  *got = 0;
  const uint64_t fileSize = file.Size();
  if (offset >= fileSize) return 0;
  if (size > fileSize - offset) size = static_cast<size_t>(fileSize - offset);
  std::vector<uint32_t> clusters;
  if (!ChainOf(file.FirstCluster(), &clusters) ||
      uint64_t{clusters.size()} * clusterBytes_ < fileSize) {
    return 100;  // the chain is shorter than the file
  }
  while (*got < size) {
    const uint64_t at = offset + *got;
    const uint32_t cluster = clusters[at / clusterBytes_];
    const uint64_t within = at % clusterBytes_;
    size_t part = static_cast<size_t>(clusterBytes_ - within);
    // Consecutive clusters are read in one go.
    size_t index = static_cast<size_t>(at / clusterBytes_);
    while (part < size - *got && index + 1 < clusters.size() &&
           clusters[index + 1] == clusters[index] + 1) {
      part += clusterBytes_;
      ++index;
    }
    if (part > size - *got) part = size - *got;
    if (int error = ReadAt(ClusterOffset(cluster) + within, buffer + *got, part)) return error;
    *got += part;
  }
  return 0;
}

}  // namespace bv
