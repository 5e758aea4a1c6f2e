// The directory search of the DOS machine (find first / find next): the entries it reports and
// what a search has still to deliver.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/dos_stamp.h"

namespace bv {

struct FindEntry {
  std::string name;  // 8.3 name in capitals, "." and ".." for a subdirectory's own entries
  uint8_t attributes = 0;
  uint32_t size = 0;
  DosStamp stamp;
};

// The entries of a search that a drive looks at only when FindNext reaches them, so that a
// search of a large directory holds its names, not an entry of every file.
class SearchCursor {
 public:
  virtual ~SearchCursor() = default;
  // The next entry: 0, or kNoMoreFiles when there is none.
  virtual int Next(FindEntry* entry) = 0;
  // How many entries are still to come at most (some may be passed over: gone since, or of
  // an attribute the mask leaves out).
  virtual size_t Remaining() const = 0;
};

// What a directory search has still to deliver: first `matches` (the entries looked at
// already, such as a subdirectory's "." and ".."), then what the drive's cursor delivers.
struct FindState {
  size_t Remaining() const {
    return matches.size() - std::min(next, matches.size()) + (rest ? rest->Remaining() : 0);
  }

  std::vector<FindEntry> matches;
  size_t next = 0;
  std::unique_ptr<SearchCursor> rest;
};

}  // namespace bv
