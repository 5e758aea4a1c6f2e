// The file allocation table of a volume, held in memory as its first copy: the links of
// clusters (FAT12's packing of two entries in three bytes done here alone), chains, the
// allocation of free clusters, and the flush of the sectors changed since the last one to
// every copy. FAT32 keeps its free-cluster count and where to look for the next free cluster
// in its FSInfo sector; the table writes them with its sectors. Operations answer DOS error
// numbers (0 for success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "host/disk/fat/fat_boot_sector.h"
#include "host/disk/fat/fat_image_io.h"
#include "host/disk/fat/fat_layout.h"

namespace bv {

class FatTable {
 public:
  // Takes the first copy of a volume's table as read (`bytes`: at least its LinkBytes(), at
  // most its TableBytes()); the parameters say where its copies lie. The free clusters are
  // counted when first asked for: listing and reading never need them.
  void Load(const FatParameters& parameters, std::vector<uint8_t> bytes);
  // Takes the first copy of the table from the image a piece at a time, each piece (kPieceBytes)
  // when a link in it is first looked up, so that a listing or a read of a few files on a
  // large volume reads the few pieces their chains lie in. The first piece is read now: 0 or
  // kDiskReadError. `io` stays the table's for as long as it is used.
  int Read(const FatParameters& parameters, const FatImageIo& io);
  // Reads every piece not read yet: 0 or kDiskReadError. Every change of the table comes after
  // it (BeforeChange), as does the count of its free clusters.
  int ReadAll() const;
  // The error of the last walk of a chain that stopped at a piece the image could not give (the
  // walk then ends as at a broken link), and clears it; 0 when none.
  int TakeReadError() const {
    const int error = readError_;
    readError_ = 0;
    return error;
  }

  int Bits() const { return bits_; }
  uint32_t FreeClusters() const;
  // The free clusters to show: the count once it is made, else FAT32's FSInfo count where it
  // was taken (TakeFsInfo), else the count made now.
  uint32_t FreeClustersShown() const;
  // Takes FAT32's free-cluster count from its FSInfo sector, `info` (512 bytes) as the volume
  // was opened, where the sector is one and the count can be true; the count of the table
  // itself is what the table writes back.
  void TakeFsInfo(const uint8_t* info);
  // True when FreeClustersShown needs no count (made, or taken from FSInfo).
  bool FreeClustersKnown() const { return freeCounted_ || fsInfoFreeTaken_; }
  // True once the free clusters are counted (a count asked for, or a change to keep it by).
  bool FreeClustersCounted() const { return freeCounted_; }
  uint32_t NextFree() const { return nextFree_; }
  // Every byte of the table as it is in memory (for the checks of tests).
  std::vector<uint8_t> Bytes() const;
  // The sectors of the table (counted from its start) changed since the last flush.
  const std::set<uint32_t>& DirtySectors() const { return dirtySectors_; }

  // The link of a cluster: the next one, an end mark, 0 when it is free.
  uint32_t Next(uint32_t cluster) const;
  // How many links Next has looked up since the table was loaded: what a walk of chains costs,
  // for the checks of tests and benchmarks that reading stays linear in a file's clusters.
  uint64_t Lookups() const { return lookups_; }
  // Sets a link in memory; its sectors are written at the next flush. Only once the whole
  // table is read (Load, or BeforeChange).
  void SetNext(uint32_t cluster, uint32_t value);
  bool IsEnd(uint32_t value) const;
  uint32_t EndMark() const;
  // True for a cluster that holds data on this volume.
  bool IsDataCluster(uint32_t cluster) const {
    return cluster >= kFirstCluster && cluster < clusterCount_ + kFirstCluster;
  }

  // The clusters of a chain from `first`, stopping at the end mark, a free or bad link, or a
  // loop; false when the chain is broken (a first cluster of 0, an empty file, is a whole
  // chain of no clusters).
  bool ChainOf(uint32_t first, std::vector<uint32_t>* clusters) const;
  // The same walk, each cluster handed to `visit` in the chain's order: a loop is found within
  // twice the chain's own length (a mark moved to the cluster at steps 1, 2, 4, 8 and so on is
  // met again inside the loop), so a loop costs what its clusters cost, whatever the volume's
  // size. The clusters of a loop are each visited at least once before it is found.
  template <typename Visit>
  bool WalkChain(uint32_t first, Visit&& visit) const {
    readError_ = 0;
    uint32_t c = first;
    uint32_t mark = 0;  // never a data cluster
    uint64_t power = 1, steps = 0;
    while (IsDataCluster(c)) {
      if (c == mark) return false;  // a loop
      visit(c);
      const uint32_t next = Next(c);
      if (IsEnd(next)) return true;
      if (++steps == power) {
        mark = c;
        power *= 2;
        steps = 0;
      }
      c = next;
    }
    return first == 0;
  }
  // Takes the next free cluster from where the last one was found, marked as a chain's end:
  // 0, or kDiskWriteError when the volume is full.
  int Allocate(uint32_t* cluster);
  // Frees the clusters of a chain, as far as it goes.
  void FreeChain(uint32_t first);

  // The check before any change of the volume: the image is open for writing (else
  // kAccessDenied), and FAT32's FSInfo sector, read once, is one (else it is left alone).
  int BeforeChange(const FatImageIo& io);
  // Writes the changed sectors to every copy (runs of consecutive ones in one write each) and
  // FAT32's counts, then syncs; the sectors count as changed until a flush succeeds.
  int Flush(FatImageIo& io);

 private:
  // Takes the parameters, with room for `size` bytes of the table and none of them held.
  void Prepare(const FatParameters& parameters, size_t size);
  int bits_ = 0;
  uint32_t clusterCount_ = 0;
  uint32_t sectorBytes_ = 512;
  uint64_t offset_ = 0;  // the first copy's offset in the volume
  uint32_t copies_ = 0;
  uint64_t copyBytes_ = 0;     // the sectors of one copy, as the boot sector gives them
  uint64_t fsInfoOffset_ = 0;  // 0: no FSInfo sector
  bool fsInfoChecked_ = false;
  // The pieces of the table read at a time.
  static constexpr size_t kPieceBytes = size_t{1} << 16;
  // True when the piece of these bytes is in memory, or has now been read; false with
  // readError_ set when the image cannot give it.
  bool Hold(size_t at, size_t bytes) const;
  int ReadPieces(size_t first, size_t last) const;  // the pieces from first to last, not held

  const FatImageIo* io_ = nullptr;    // where the pieces not held yet are read from
  std::unique_ptr<uint8_t[]> bytes_;  // pieces not held yet are never read
  size_t size_ = 0;
  mutable std::vector<bool> held_;  // a mark a piece
  mutable size_t missing_ = 0;      // pieces not held
  mutable int readError_ = 0;
  std::set<uint32_t> dirtySectors_;
  bool fsInfoFreeTaken_ = false;
  uint32_t fsInfoFree_ = 0;
  mutable bool freeCounted_ = false;
  mutable uint32_t freeClusters_ = 0;
  mutable uint64_t lookups_ = 0;
  uint32_t nextFree_ = kFirstCluster;
};

}  // namespace bv
