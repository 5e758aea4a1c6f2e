// The temporary files a host directory drive stages replacements in, named
// .bootvane-PID-N.tmp. They never outlive their process: a failure removes them at once, an
// uncommitted staged file removes its own, the ending signals wait until none is left, and
// those that a killed process left behind are removed at the next start and before the next
// process writes in their directory.
#pragma once

#include <string>
#include <vector>

namespace bv {

class TemporaryFiles {
 public:
  // A name no temporary file of this process has had.
  std::string NewName();
  // Removes the stale temporary files of a directory opened beneath its drive, once per
  // directory and process, before the first file is staged there.
  void RemoveStaleOnce(int dirFd, const std::string& directory);
  // Removes them whenever asked: those of processes now gone, and this process's own number
  // where it has staged nothing yet.
  static void RemoveStale(int dirFd);

 private:
  unsigned counter_ = 0;
  std::vector<std::string> swept_;  // the directories swept so far
};

}  // namespace bv
