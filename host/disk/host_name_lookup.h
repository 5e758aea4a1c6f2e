// The case-insensitive lookup of a DOS path component in a host directory: the exact spelling
// when it exists, else the case-insensitive match first in sorted order. The names of the
// directories it reads are kept, each while the directory's modification time stays the same
// and the disk changes nothing: resolving the PATH directories at start-up reads the same
// parents again and again. Large directories are not kept: a short name is looked for there
// in each of its spellings instead of listing them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/disk/fault_seam.h"

namespace bv {

class HostNameLookup {
 public:
  // The host entry of `directory` that `component` names into *match; only directories count
  // when wantDirectory is set. 0 with "" when none matches; a DOS error when the directory
  // cannot be listed (its listing is a step of `seam`), never taken for a name not there.
  // `directoryStat` is the directory's own stat when the caller has it (nullptr: looked up here);
  // `matchStat` gets the match's, so that resolving a path looks at each component once. `changes`
  // is the disk's count of the changes it made: kept names from before a change are read again.
  int Match(FaultSeam* seam, const std::string& directory, const std::string& component,
            bool wantDirectory, const struct stat* directoryStat, struct stat* matchStat,
            uint64_t changes, std::string* match);

 private:
  struct Listing {
    int64_t modified = 0;
    std::vector<std::string> names;
  };
  // Kept by the directory's identity (device and inode), so that a directory reached by two
  // paths (/bin and /usr/bin through a link) is listed once.
  std::map<std::string, Listing> listings_;
  // What the spellings of a name found in a large directory, by its identity and the name in
  // capitals; kept as the listings are.
  std::map<std::string, Listing> probes_;
  uint64_t listedChanges_ = 0;  // the disk's count of changes when listings_ was last valid
};

}  // namespace bv
