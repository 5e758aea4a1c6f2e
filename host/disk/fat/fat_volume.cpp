// Opening a FAT volume, and reading a file's bytes from its chain.
#include "host/disk/fat/fat_volume.h"

#include <algorithm>

#include "program/status_numbers.h"

namespace bv {

FatVolume::~FatVolume() { Close(); }

std::string FatVolume::ReadBootSector(uint64_t length) {
  bootBytes_ = 0;
  const int64_t got = io_.ReadUpTo(0, boot_, sizeof boot_);
  if (got < int64_t{kSmallestSector}) return "the image is too small to hold a boot sector";
  bootBytes_ = static_cast<size_t>(got);
  return FatParametersOf(boot_, bootBytes_, length, &params_);
}

std::string FatVolume::Open(int fd, uint64_t offset, uint64_t length, bool writable) {
  io_.Attach(fd, offset, writable);
  chainsChecked_ = false;
  std::string problem = ReadBootSector(length);
  if (problem.empty() && table_.Read(params_, io_) != kDosOk) {
    problem = "its allocation table cannot be read";
  }
  // FAT32's FSInfo sector mostly lies inside the bytes read with the boot sector.
  const uint64_t fsInfo = uint64_t{params_.fsInfoSector} * params_.sectorBytes;
  if (problem.empty() && fsInfo != 0 && fsInfo + kSmallestSector <= bootBytes_) {
    table_.TakeFsInfo(boot_ + fsInfo);
  }
  if (!problem.empty()) io_.Close();
  return problem;
}

std::string FatVolume::Probe(int fd, uint64_t offset, uint64_t length) {
  io_.Attach(fd, offset, false);
  std::string problem = ReadBootSector(length);
  // The boot sector has said that the image holds the whole volume; a table the device cannot
  // read shows in its first sector.
  uint8_t sector[kSmallestSector];
  if (problem.empty() && io_.ReadAt(params_.TableOffset(), sector, sizeof sector) != kDosOk) {
    problem = "its allocation table cannot be read";
  }
  io_.Close();
  return problem;
}

void FatVolume::Close() { io_.Close(); }

int FatVolume::FreeSpace(uint64_t* bytes) const {
  *bytes = 0;
  if (!table_.FreeClustersKnown()) {
    if (int error = table_.ReadAll()) return error;
  }
  *bytes = FreeBytes();
  return kDosOk;
}

uint64_t FatVolume::HeldBytes(const FatEntry& file) const {
  FatChainMap chain;
  MapChain(file, &chain);
  return HeldBytes(file, chain);
}

uint64_t FatVolume::HeldBytes(const FatEntry& file, const FatChainMap& chain) const {
  // A broken chain: as far as it goes.
  return std::min<uint64_t>(file.Size(), chain.Clusters() * params_.clusterBytes);
}

int FatVolume::Read(const FatEntry& file, uint64_t offset, uint8_t* buffer, size_t size,
                    size_t* got) const {
  *got = 0;
  FatChainMap chain;
  if (int error = MapChain(file, &chain)) return error;
  return Read(file, chain, offset, buffer, size, got);
}

int FatVolume::Read(const FatEntry& file, const FatChainMap& chain, uint64_t offset,
                    uint8_t* buffer, size_t size, size_t* got) const {
  *got = 0;
  const uint64_t fileSize = file.Size();
  if (offset >= fileSize) return kDosOk;
  if (size > fileSize - offset) size = static_cast<size_t>(fileSize - offset);
  const uint32_t clusterBytes = params_.clusterBytes;
  if (!chain.Whole() || chain.Clusters() * clusterBytes < fileSize) {
    return kDiskReadError;  // the chain is shorter than the file
  }
  while (*got < size) {
    const uint64_t at = offset + *got;
    const uint64_t index = at / clusterBytes;
    const uint64_t within = at % clusterBytes;
    // The rest of the run the offset lies in, read in one go.
    const FatRun& run = chain.RunOf(index);
    const uint64_t inRun = index - run.index;
    const uint64_t runBytes = (run.count - inRun) * uint64_t{clusterBytes} - within;
    const size_t part = static_cast<size_t>(std::min<uint64_t>(runBytes, size - *got));
    const uint32_t cluster = static_cast<uint32_t>(run.first + inRun);
    if (int error = io_.ReadAt(ClusterOffset(cluster) + within, buffer + *got, part)) {
      return error;
    }
    *got += part;
  }
  return kDosOk;
}

}  // namespace bv
