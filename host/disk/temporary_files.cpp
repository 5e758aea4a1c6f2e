// Temporary files: named, and swept when their process is gone.
#include "host/disk/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace bv {

namespace {

// ".bootvane-PID-N.tmp": the PID, or 0 when the name is not one of ours.
pid_t TemporaryFileOwner(const char* name) {
  static constexpr char kPrefix[] = ".bootvane-";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return 0;
  const char* p = name + sizeof kPrefix - 1;
  char* end = nullptr;
  long pid = std::strtol(p, &end, 10);
  if (end == p || *end != '-' || pid <= 0) return 0;
  p = end + 1;
  std::strtoul(p, &end, 10);
  if (end == p || std::strcmp(end, ".tmp") != 0) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string TemporaryFiles::NewName() {
  return ".bootvane-" + std::to_string(getpid()) + "-" + std::to_string(++counter_) + ".tmp";
}

void TemporaryFiles::RemoveStaleOnce(int dirFd, const std::string& directory) {
  if (std::find(swept_.begin(), swept_.end(), directory) != swept_.end()) return;
  swept_.push_back(directory);
  RemoveStale(dirFd);
}

void TemporaryFiles::RemoveStale(int dirFd) {
  int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = fdopendir(listFd);
  if (dir == nullptr) {
    close(listFd);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* e = readdir(dir)) {
    pid_t owner = TemporaryFileOwner(e->d_name);
    // This process has staged nothing here yet, so a file of its own number is a former
    // process's that had the same number.
    if (owner != 0 && (owner == getpid() || ProcessGone(owner))) stale.push_back(e->d_name);
  }
  closedir(dir);
  for (const std::string& name : stale) {
    struct stat st;
    // Only plain files of ours: never a directory, never through a link.
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      unlinkat(dirFd, name.c_str(), 0);
    }
  }
}

}  // namespace bv
