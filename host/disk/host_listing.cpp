// Host directories read straight from the kernel (glibc's getdents64: no directory stream, so
// no second look at the open directory and pieces of our own size).
#include "host/disk/host_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace bv {

namespace {

// Most directories come whole in one piece of this size; /usr/bin's 1 500 names in two.
constexpr size_t kListingPiece = 32768;

}  // namespace

int ForEachHostName(int dirFd, const char* path,
                    const std::function<void(const char* name, size_t length)>& each) {
  const int fd = openat(dirFd, path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  std::vector<char> piece(kListingPiece);
  int error = 0;
  for (;;) {
    const ssize_t got = getdents64(fd, piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(piece.data() + at);
      const char* name = entry->d_name;
      const size_t length = std::strlen(name);
      if (!(length == 1 && name[0] == '.') && !(length == 2 && name[0] == '.' && name[1] == '.')) {
        each(name, length);
      }
      at += entry->d_reclen;
    }
  }
  close(fd);
  return error;
}

}  // namespace bv
