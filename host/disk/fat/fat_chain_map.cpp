/*
 * Folds one walk of a chain into runs, which RunOf then searches without touching the table, so
 * Map must come first.
 */
#include "host/disk/fat/fat_chain_map.h"

#include <algorithm>

namespace bv {

bool FatChainMap::Map(const FatTable& table, uint32_t first) {
  runs_.clear();
  clusters_ = 0;
  hint_ = 0;
  whole_ = table.WalkChain(first, [this](uint32_t c) {
    if (!runs_.empty() && runs_.back().first + runs_.back().count == c) {
      ++runs_.back().count;
    } else {
      // A chain 5, 6, 9 gives the runs {5, 2, 0} and {9, 1, 2}.
      runs_.push_back({c, 1, clusters_});
    }
    ++clusters_;
  });
  return whole_;
}

const FatRun& FatChainMap::RunOf(uint64_t index) const {
  auto holds = [index](const FatRun& run) {
    return index >= run.index && index < run.index + run.count;
  };
  if (hint_ < runs_.size() && holds(runs_[hint_])) return runs_[hint_];
  if (hint_ + 1 < runs_.size() && holds(runs_[hint_ + 1])) return runs_[++hint_];
  // The last run whose first index is at most `index`.
  auto after = std::upper_bound(runs_.begin(), runs_.end(), index,
                                [](uint64_t i, const FatRun& run) { return i < run.index; });
  // The first run's index is 0, so while there are runs, one lies before `after`.
  hint_ = static_cast<size_t>(after - runs_.begin()) - 1;
  return runs_[hint_];
}

}  // namespace bv
