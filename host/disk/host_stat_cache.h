// What the host answered when a drive looked at a path (its stat through links, its own lstat),
// kept while nothing can have changed it: where the host tells the disk of every wait of the
// program, between two waits nothing but this disk changes the files, and the disk counts its
// own changes, so an answer stands until the disk's epoch moves on (drive_context.h). Resolving
// the paths of a start then looks at the drive root, the home directory and the setup file once,
// not once in every operation. A disk whose host does not tell it of waits (a tool, a test of the
// disk alone) keeps nothing: every look asks the host.
//
// Only a stat and a clean absence (ENOENT, ENOTDIR) are kept; any other failure is asked again
// at the next look, never kept as a path that is not there.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/disk/drive_context.h"

namespace bv {

class HostStatCache {
 public:
  // 0 with *st, or the errno of stat(2) (follow: through links) or lstat(2).
  int Stat(const DriveContext& context, const std::string& path, bool follow, struct stat* st);
  // KeepsDosAttributes for a path whose stat is `st`: asked once for each device in an epoch.
  bool KeepsDosAttributes(const DriveContext& context, const std::string& path,
                          const struct stat& st);

 private:
  struct Answer {
    int error = 0;
    struct stat st {};
  };
  std::unordered_map<std::string, Answer> followed_;
  std::unordered_map<std::string, Answer> own_;
  std::unordered_map<uint64_t, bool> dosAttributes_;  // by device
  uint64_t epoch_ = 0;                                // the disk's epoch of the answers kept
  // Starts the kept answers afresh when the epoch has moved on (or they grew too many).
  void Begin(const DriveContext& context);
};

}  // namespace bv
