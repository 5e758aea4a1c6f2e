// Temporary files: named, and swept when their process is gone.
#include "host/disk/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/disk/host_listing.h"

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

std::string IdentityOf(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

}  // namespace

std::string TemporaryFiles::NewName() {
  return ".bootvane-" + std::to_string(getpid()) + "-" + std::to_string(++counter_) + ".tmp";
}

bool TemporaryFiles::TemporaryName(const char* name) { return TemporaryFileOwner(name) != 0; }

void TemporaryFiles::NoteSwept(const struct stat& directory) {
  if (!Swept(directory)) sweptIdentities_.push_back(IdentityOf(directory));
}

bool TemporaryFiles::Swept(const struct stat& directory) const {
  return std::find(sweptIdentities_.begin(), sweptIdentities_.end(), IdentityOf(directory)) !=
         sweptIdentities_.end();
}

size_t TemporaryFiles::RemoveStaleOnce(int dirFd, const std::string& directory) {
  if (std::find(swept_.begin(), swept_.end(), directory) != swept_.end()) return 0;
  swept_.push_back(directory);
  // Swept already by what the directory is, reached by another path (the sweep of a start).
  struct stat st;
  if (!sweptIdentities_.empty() && fstat(dirFd, &st) == 0 && Swept(st)) return 0;
  return RemoveStale(dirFd);
}

size_t TemporaryFiles::RemoveStale(int dirFd) {
  std::vector<std::string> stale;
  // What cannot be read is not swept: the files wait for the next start.
  ForEachHostName(dirFd, ".", [&](const char* name, size_t) {
    pid_t owner = TemporaryFileOwner(name);
    // This process has staged nothing here yet, so a file of its own number is a former
    // process's that had the same number.
    if (owner != 0 && (owner == getpid() || ProcessGone(owner))) stale.push_back(name);
  });
  size_t removed = 0;
  for (const std::string& name : stale) {
    struct stat st;
    // Only plain files of ours: never a directory, never through a link.
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        unlinkat(dirFd, name.c_str(), 0) == 0) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace bv
