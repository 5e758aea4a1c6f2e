// The case-insensitive lookup of a DOS path component in a host directory: the exact spelling
// when it exists, else the case-insensitive match first in sorted order. The names of the
// directories it reads are kept, each while the directory's modification time stays the same
// and the disk's epoch does (no change of this disk, no wait): resolving the PATH directories at
// start-up reads the same parents again and again. Large directories are not kept: a short name
// is looked for there in each of its spellings instead of listing them. What the host answers
// about each path looked at is kept as HostStatCache keeps it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/disk/drive_context.h"
#include "host/disk/host_stat_cache.h"

namespace bv {

class HostNameLookup {
 public:
  // The host entry of `directory` that `component` names into *match; only directories count
  // when wantDirectory is set. 0 with "" when none matches; a DOS error when the directory
  // cannot be listed (its listing is a step of the context's fault seam), never taken for a
  // name not there. `directoryStat` is the directory's own stat when the caller has it
  // (nullptr: looked up here); `matchStat` gets the match's, so that resolving a path looks at
  // each component once. Kept names and answers from an earlier epoch of the disk are read
  // again.
  int Match(const DriveContext& context, const std::string& directory, const std::string& component,
            bool wantDirectory, const struct stat* directoryStat, struct stat* matchStat,
            std::string* match);

  // The names of the directory of that stat as a listing read in this epoch of the disk found
  // them, while the directory's modification time is the same; nullptr when none is kept.
  const std::vector<std::string>* KeptNames(const DriveContext& context,
                                            const struct stat& directory) const;

  // The host's answers about paths, which the drive asks through the lookup as well: one look
  // at each path in an epoch, whoever asks.
  HostStatCache& Stats() { return stats_; }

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
  uint64_t listedEpoch_ = 0;  // the disk's epoch when listings_ was last valid
  HostStatCache stats_;
};

}  // namespace bv
