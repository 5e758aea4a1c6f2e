// Opening a FAT volume, and reading a file's bytes from its chain.
#include "host/disk/fat/fat_volume.h"

#include <algorithm>

#include "program/status_numbers.h"

namespace bv {

FatVolume::~FatVolume() { Close(); }

std::string FatVolume::Open(int fd, uint64_t offset, uint64_t length, bool writable) {
  io_.Attach(fd, offset, writable);
  chainsChecked_ = false;
  std::string problem;
  uint8_t boot[kLargestSector];
  const int64_t got = io_.ReadUpTo(0, boot, sizeof boot);
  if (got < int64_t{kSmallestSector}) {
    problem = "the image is too small to hold a boot sector";
  } else {
    problem = FatParametersOf(boot, static_cast<size_t>(got), length, &params_);
  }
  if (problem.empty() && table_.Read(params_, io_) != kDosOk) {
    problem = "its allocation table cannot be read";
  }
  if (!problem.empty()) io_.Close();
  return problem;
}

void FatVolume::Close() { io_.Close(); }

uint64_t FatVolume::HeldBytes(const FatEntry& file) const {
  std::vector<uint32_t> clusters;
  table_.ChainOf(file.FirstCluster(), &clusters);  // a broken chain: as far as it goes
  return std::min<uint64_t>(file.Size(), uint64_t{clusters.size()} * params_.clusterBytes);
}

int FatVolume::Read(const FatEntry& file, uint64_t offset, uint8_t* buffer, size_t size,
                    size_t* got) const {
  *got = 0;
  const uint64_t fileSize = file.Size();
  if (offset >= fileSize) return kDosOk;
  if (size > fileSize - offset) size = static_cast<size_t>(fileSize - offset);
  const uint32_t clusterBytes = params_.clusterBytes;
  std::vector<uint32_t> clusters;
  if (!table_.ChainOf(file.FirstCluster(), &clusters) ||
      uint64_t{clusters.size()} * clusterBytes < fileSize) {
    return kDiskReadError;  // the chain is shorter than the file
  }
  while (*got < size) {
    const uint64_t at = offset + *got;
    const uint32_t cluster = clusters[at / clusterBytes];
    const uint64_t within = at % clusterBytes;
    size_t part = static_cast<size_t>(clusterBytes - within);
    // Consecutive clusters are read in one go.
    size_t index = static_cast<size_t>(at / clusterBytes);
    while (part < size - *got && index + 1 < clusters.size() &&
           clusters[index + 1] == clusters[index] + 1) {
      part += clusterBytes;
      ++index;
    }
    if (part > size - *got) part = size - *got;
    if (int error = io_.ReadAt(ClusterOffset(cluster) + within, buffer + *got, part)) {
      return error;
    }
    *got += part;
  }
  return kDosOk;
}

}  // namespace bv
