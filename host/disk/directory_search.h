// The directory search of the DOS machine (find first / find next): the entries it reports and
// what a search has still to deliver.
#pragma once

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
// search of a large directory holds its names (a host directory) or one cluster of it (a FAT
// volume), not an entry of every file.
class SearchCursor {
 public:
  virtual ~SearchCursor() = default;
  // The next entry: 0, kNoMoreFiles when there is none, or the error of a disk that cannot
  // give the rest of the directory.
  virtual int Next(FindEntry* entry) = 0;
};

// What a directory search has still to deliver: first `matches` (the entries looked at
// already, such as a subdirectory's "." and ".."), then what the drive's cursor delivers.
struct FindState {
  std::vector<FindEntry> matches;
  size_t next = 0;
  std::unique_ptr<SearchCursor> rest;
};

}  // namespace bv
