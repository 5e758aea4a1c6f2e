// Where a file's bytes lie: its chain walked once, when the file is opened for reading, and kept
// as runs of consecutive clusters, so that each read finds its clusters without walking the
// chain again. Reading a file then costs what its clusters cost, however it is read: in pieces
// from the start (the hint finds the next run at once) or at any offset (a binary search of
// the runs). A file written in one piece on a fresh volume is a single run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/disk/fat/fat_table.h"

namespace bv {

// Consecutive clusters of a chain: `count` of them from `first`, the first of them the
// `index`-th cluster of the chain.
struct FatRun {
  uint32_t first = 0;
  uint32_t count = 0;
  uint64_t index = 0;
};

class FatChainMap {
 public:
  // Walks the chain from `first` once; false when it is broken or loops (the runs then hold it
  // as far as it goes).
  bool Map(const FatTable& table, uint32_t first);

  bool Whole() const { return whole_; }
  uint64_t Clusters() const { return clusters_; }
  const std::vector<FatRun>& Runs() const { return runs_; }
  // The run that holds the `index`-th cluster of the chain (index < Clusters()).
  const FatRun& RunOf(uint64_t index) const;

 private:
  std::vector<FatRun> runs_;
  uint64_t clusters_ = 0;
  bool whole_ = false;
  mutable size_t hint_ = 0;  // the run the last look found
};

}  // namespace bv
