// Where the disk makes a change: the directory that holds the entry, opened beneath its
// drive's root by the kernel, and the entry's name in it.
//
// The place is found from the host path with its links resolved: a link inside the drive
// leads to the file it names there, a link out of the drive leaves the drive and is refused.
// That answer is only a route; the guarantee is the kernel's: the directory is opened from
// the drive's root descriptor with RESOLVE_BENEATH and no link allowed on the way, and every
// change is made by name inside it without following a link. A link swapped in between
// finding and opening fails the open; one swapped in afterwards is never followed.
#include "host/disk/write_place.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/disk/file_mode.h"
#include "host/disk/host_errors.h"
#include "host/disk/host_path.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// A directory below an open one, one component at a time and never through a link: the
// way of kernels older than openat2 (5.6) or where a filter refuses it.
int OpenDirectoryStepwise(int rootFd, const std::string& relative) {
  int fd = openat(rootFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  size_t start = 0;
  while (fd >= 0 && start < relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    int next = -1;
    struct stat st;
    if (part == ".." ||
        (fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))) {
      errno = ELOOP;
    } else {
      next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    const int error = errno;
    close(fd);
    fd = next;
    errno = error;
  }
  return fd;
}

// The directory `relative` below rootFd, opened beneath it with no link on the way.
int OpenDirectoryBeneath(int rootFd, const std::string& relative, bool stepwise) {
  if (stepwise) return OpenDirectoryStepwise(rootFd, relative);
  struct open_how how = {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const char* path = relative.empty() ? "." : relative.c_str();
  for (int attempt = 0; attempt < 8; ++attempt) {
    long fd = syscall(SYS_openat2, rootFd, path, &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // EAGAIN: a rename elsewhere on the file system raced with the lookup; it is tried again.
    if (errno == EINTR || errno == EAGAIN) continue;
    if (errno == ENOSYS || errno == EPERM) return OpenDirectoryStepwise(rootFd, relative);
    return -1;
  }
  return -1;
}

}  // namespace

DriveRoot::~DriveRoot() {
  if (fd >= 0) close(fd);
}

int DriveRoot::Fd() {
  if (fd < 0) {
    fd = open(Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      realRootKnown = RealPathOf(Path(), &realRoot);
      if (!realRootKnown) {
        close(fd);
        fd = -1;
      }
    }
  }
  return fd;
}

Place::~Place() {
  if (dirFd >= 0) close(dirFd);
}

int Place::Release() {
  const int fd = dirFd;
  dirFd = -1;
  return fd;
}

int OpenPlace(DriveRoot& root, const std::string& hostPath, const std::string& name,
              bool throughLastLink, Place* place) {
  const int rootFd = root.Fd();
  if (rootFd < 0) return kPathNotFound;
  const std::string& realRoot = root.realRoot;

  std::string real;
  if (!RealPathOf(HostDirectoryOf(hostPath), &real)) return kPathNotFound;
  real = HostJoin(real, name);
  struct stat st;
  if (throughLastLink && lstat(real.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A link to nothing: no file is made through it.
    if (!RealPathOf(real, &real)) return kAccessDenied;
  }
  if (real == realRoot || !IsHostRootPrefix(realRoot, real)) return kAccessDenied;  // off the drive

  const std::string relative = real.substr(realRoot.size() + 1);
  const size_t slash = relative.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : relative.substr(0, slash);
  place->name = slash == std::string::npos ? relative : relative.substr(slash + 1);
  place->directory = HostDirectoryOf(real);
  if (root.seam != nullptr && root.seam->beforeOpen) root.seam->beforeOpen();
  place->dirFd =
      OpenDirectoryBeneath(rootFd, directory, root.seam != nullptr && root.seam->stepwise);
  if (place->dirFd < 0) return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : kAccessDenied;
  // The file a link named, changed where it lives: a link in its place now is not followed.
  if (throughLastLink &&
      fstatat(place->dirFd, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    return kAccessDenied;
  }
  return 0;
}

int ChangeModeAt(ModeSeam& seam, const Place& place, mode_t mode) {
  // Opened without following a link, then changed through the process's own view of that
  // descriptor, with what ChangeMode makes of a mount that fixes the modes.
  int fd = openat(place.dirFd, place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return DosErrorOf(errno, kAccessDenied);
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISLNK(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  char own[64];
  std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
  const int error = ChangeMode(seam, -1, own, mode);
  close(fd);
  return error;
}

}  // namespace bv
