// The file allocation table: links packed as FAT12, FAT16 or FAT32 keeps them, chains, free
// clusters, and the flush of changed sectors to every copy.
#include "host/disk/fat/fat_table.h"

#include <algorithm>
#include <utility>

#include "program/status_numbers.h"

namespace bv {

namespace {

// Where a cluster's link lies in the table, and how many bytes it touches. FAT12 packs two
// links in three bytes: an even cluster has the low 12 bits of its pair of bytes, an odd one
// the high 12, so a link may straddle two sectors.
struct LinkPlace {
  size_t at = 0;
  size_t bytes = 0;
};

LinkPlace PlaceOf(int bits, uint32_t cluster) {
  switch (bits) {
    case 12:
      return {size_t{cluster} + cluster / 2, 2};
    case 16:
      return {size_t{cluster} * 2, 2};
    default:
      return {size_t{cluster} * 4, 4};
  }
}

// What Next answers for a link in a piece of the table the image cannot give: cluster 1, which
// is never a data cluster, free or an end mark.
constexpr uint32_t kUnreadLink = 1;

// FAT12's link in its pair of bytes.
constexpr uint32_t kTwelveBits = 0x0FFF;

}  // namespace

void FatTable::Load(const FatParameters& parameters, std::vector<uint8_t> bytes) {
  Prepare(parameters, bytes.size());
  std::copy(bytes.begin(), bytes.end(), bytes_.get());
  held_.assign(held_.size(), true);
  missing_ = 0;
}

void FatTable::Prepare(const FatParameters& parameters, size_t size) {
  bits_ = parameters.fatBits;
  clusterCount_ = parameters.clusterCount;
  sectorBytes_ = parameters.sectorBytes;
  offset_ = parameters.TableOffset();
  copies_ = parameters.fatCount;
  copyBytes_ = parameters.TableBytes();
  fsInfoOffset_ = uint64_t{parameters.fsInfoSector} * parameters.sectorBytes;
  fsInfoChecked_ = false;
  io_ = nullptr;
  // Left unset: a piece is written in memory only as it is read.
  bytes_.reset(new uint8_t[size]);
  size_ = size;
  held_.assign((size + kPieceBytes - 1) / kPieceBytes, false);
  missing_ = held_.size();
  readError_ = 0;
  dirtySectors_.clear();
  nextFree_ = kFirstCluster;
  freeCounted_ = false;
  freeClusters_ = 0;
  fsInfoFreeTaken_ = false;
  lookups_ = 0;
}

int FatTable::Read(const FatParameters& parameters, const FatImageIo& io) {
  // Only the sectors that hold the clusters' links: memory follows the volume, not the size the
  // boot sector gives the table.
  Prepare(parameters, parameters.LinkBytes());
  io_ = &io;
  return ReadPieces(0, 0);
}

int FatTable::ReadPieces(size_t first, size_t last) const {
  const size_t from = first * kPieceBytes;
  const size_t to = std::min(size_, (last + 1) * kPieceBytes);
  if (io_ == nullptr) return kDiskReadError;
  if (int error = io_->ReadAt(offset_ + from, bytes_.get() + from, to - from)) return error;
  for (size_t piece = first; piece <= last; ++piece) held_[piece] = true;
  missing_ -= last - first + 1;
  return kDosOk;
}

bool FatTable::Hold(size_t at, size_t bytes) const {
  if (missing_ == 0) return true;
  const size_t last = (at + bytes - 1) / kPieceBytes;
  for (size_t piece = at / kPieceBytes; piece <= last; ++piece) {
    if (held_[piece]) continue;
    if (int error = ReadPieces(piece, piece)) {
      readError_ = error;
      return false;
    }
  }
  return true;
}

int FatTable::ReadAll() const {
  // Runs of pieces not held yet are read in one go each.
  for (size_t piece = 0; missing_ != 0 && piece < held_.size();) {
    if (held_[piece]) {
      ++piece;
      continue;
    }
    size_t last = piece;
    while (last + 1 < held_.size() && !held_[last + 1]) ++last;
    if (int error = ReadPieces(piece, last)) return error;
    piece = last + 1;
  }
  return kDosOk;
}

std::vector<uint8_t> FatTable::Bytes() const {
  ReadAll();
  return std::vector<uint8_t>(bytes_.get(), bytes_.get() + size_);
}

void FatTable::TakeFsInfo(const uint8_t* info) {
  const uint32_t free = Le32(info + kFsInfoFreeCount);
  // FFFFFFFFh says the count is unknown; a count past the volume is no count at all.
  fsInfoFreeTaken_ = Le32(info + kFsInfoLeadSignature) == kFsInfoLeadValue &&
                     Le32(info + kFsInfoStructSignature) == kFsInfoStructValue &&
                     free <= clusterCount_;
  fsInfoFree_ = free;
}

uint32_t FatTable::FreeClustersShown() const {
  if (!freeCounted_ && fsInfoFreeTaken_) return fsInfoFree_;
  return FreeClusters();
}

uint32_t FatTable::FreeClusters() const {
  // No count is made of a table the image cannot give whole.
  if (!freeCounted_ && ReadAll() == kDosOk) {
    uint32_t free = 0;
    for (uint32_t c = kFirstCluster; c < clusterCount_ + kFirstCluster; ++c) {
      if (Next(c) == kFreeLink) ++free;
    }
    freeClusters_ = free;
    freeCounted_ = true;
  }
  return freeClusters_;
}

uint32_t FatTable::Next(uint32_t cluster) const {
  ++lookups_;
  const LinkPlace place = PlaceOf(bits_, cluster);
  // A piece the image cannot give ends a walk as a link to no data cluster does.
  if (!Hold(place.at, place.bytes)) return kUnreadLink;
  switch (bits_) {
    case 12: {
      const uint16_t pair = Le16(&bytes_[place.at]);
      return (cluster & 1) ? pair >> 4 : pair & kTwelveBits;
    }
    case 16:
      return Le16(&bytes_[place.at]);
    default:
      return Le32(&bytes_[place.at]) & kFat32LinkBits;
  }
}

void FatTable::SetNext(uint32_t cluster, uint32_t value) {
  FreeClusters();  // counted before the first change, then kept by each change
  const LinkPlace place = PlaceOf(bits_, cluster);
  // Changes come after the whole table is read (BeforeChange); a piece never read is never
  // written back, whatever a caller does.
  if (!Hold(place.at, place.bytes)) return;
  const uint32_t before = Next(cluster);
  uint8_t* p = &bytes_[place.at];
  switch (bits_) {
    case 12: {
      // The other cluster's half of the pair is kept.
      const uint16_t pair = Le16(p);
      Put16(p, (cluster & 1) ? (pair & ~(kTwelveBits << 4)) | (value << 4)
                             : (pair & ~kTwelveBits) | (value & kTwelveBits));
      break;
    }
    case 16:
      Put16(p, value);
      break;
    default:
      // The top four bits are reserved and kept.
      Put32(p, (Le32(p) & ~kFat32LinkBits) | (value & kFat32LinkBits));
      break;
  }
  dirtySectors_.insert(static_cast<uint32_t>(place.at / sectorBytes_));
  dirtySectors_.insert(static_cast<uint32_t>((place.at + place.bytes - 1) / sectorBytes_));
  if (before == kFreeLink && value != kFreeLink) --freeClusters_;
  if (before != kFreeLink && value == kFreeLink) ++freeClusters_;
}

bool FatTable::IsEnd(uint32_t value) const {
  return value >= (bits_ == 12 ? kFat12EndBase : bits_ == 16 ? kFat16EndBase : kFat32EndBase);
}

uint32_t FatTable::EndMark() const {
  return bits_ == 12 ? kFat12EndMark : bits_ == 16 ? kFat16EndMark : kFat32EndMark;
}

bool FatTable::ChainOf(uint32_t first, std::vector<uint32_t>* clusters) const {
  clusters->clear();
  return WalkChain(first, [clusters](uint32_t c) { clusters->push_back(c); });
}

int FatTable::Allocate(uint32_t* cluster) {
  if (FreeClusters() == 0) return kDiskWriteError;
  const uint32_t end = clusterCount_ + kFirstCluster;
  if (nextFree_ < kFirstCluster || nextFree_ >= end) nextFree_ = kFirstCluster;
  for (uint32_t n = 0, c = nextFree_; n < clusterCount_;
       ++n, c = c + 1 >= end ? kFirstCluster : c + 1) {
    if (Next(c) == kFreeLink) {
      SetNext(c, EndMark());
      *cluster = c;
      nextFree_ = c + 1 >= end ? kFirstCluster : c + 1;
      return kDosOk;
    }
  }
  return kDiskWriteError;
}

void FatTable::FreeChain(uint32_t first) {
  std::vector<uint32_t> clusters;
  ChainOf(first, &clusters);
  for (uint32_t c : clusters) SetNext(c, kFreeLink);
}

int FatTable::BeforeChange(const FatImageIo& io) {
  if (!io.Writable()) return kAccessDenied;
  if (int error = ReadAll()) return error;
  if (fsInfoChecked_ || fsInfoOffset_ == 0) return kDosOk;
  uint8_t info[kSmallestSector];
  if (int error = io.ReadAt(fsInfoOffset_, info, sizeof info)) return error;
  fsInfoChecked_ = true;
  // Without its signatures the sector is no FSInfo sector, and is left alone.
  if (Le32(info + kFsInfoLeadSignature) != kFsInfoLeadValue ||
      Le32(info + kFsInfoStructSignature) != kFsInfoStructValue) {
    fsInfoOffset_ = 0;
  }
  return kDosOk;
}

int FatTable::Flush(FatImageIo& io) {
  if (dirtySectors_.empty()) return kDosOk;
  if (int error = BeforeChange(io)) return error;
  for (uint32_t copy = 0; copy < copies_; ++copy) {
    const uint64_t copyStart = offset_ + uint64_t{copy} * copyBytes_;
    // Runs of consecutive changed sectors go in one write each.
    for (auto it = dirtySectors_.begin(); it != dirtySectors_.end();) {
      uint32_t first = *it, last = *it;
      for (++it; it != dirtySectors_.end() && *it == last + 1; ++it) last = *it;
      const size_t at = size_t{first} * sectorBytes_;
      const size_t bytes = size_t{last - first + 1} * sectorBytes_;
      if (int error = io.WriteAt(copyStart + at, &bytes_[at], bytes)) return error;
    }
  }
  // The free-cluster count and where to look for the next free cluster go with the table's
  // sectors, under the same sync.
  if (fsInfoOffset_ != 0) {
    static_assert(kFsInfoNextFree == kFsInfoFreeCount + 4, "the two counts lie side by side");
    uint8_t counts[8];
    Put32(counts, freeClusters_);
    Put32(counts + 4, nextFree_);
    if (int error = io.WriteAt(fsInfoOffset_ + kFsInfoFreeCount, counts, sizeof counts)) {
      return error;
    }
  }
  if (int error = io.Sync()) return error;
  dirtySectors_.clear();
  return kDosOk;
}

}  // namespace bv
