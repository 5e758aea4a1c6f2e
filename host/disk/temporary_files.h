// The temporary files a host directory drive stages replacements in, named
// .bootvane-PID-N.tmp. They never outlive their process: a failure removes them at once, an
// uncommitted staged file removes its own, the ending signals wait until none is left, and
// those that a killed process left behind are removed at the next start and before the next
// process writes in their directory.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bv {

class TemporaryFiles {
 public:
  // A name no temporary file of this process has had.
  std::string NewName();
  // Removes the stale temporary files of a directory opened beneath its drive (`directory` its
  // host path with links resolved), once per directory and process, before the first file is
  // staged there; answers how many went.
  size_t RemoveStaleOnce(int dirFd, const std::string& directory);
  // The directory of that stat counts as swept for the files staged there later (a start swept
  // it, or found no temporary file there).
  void NoteSwept(const struct stat& directory);
  bool Swept(const struct stat& directory) const;
  // Whether a name is a temporary file's, of whatever process.
  static bool TemporaryName(const char* name);
  // Removes them whenever asked: those of processes now gone, and this process's own number
  // where it has staged nothing yet. Answers how many went.
  static size_t RemoveStale(int dirFd);

 private:
  unsigned counter_ = 0;
  std::vector<std::string> swept_;            // the directories swept so far
  std::vector<std::string> sweptIdentities_;  // and their devices and inodes
};

}  // namespace bv
