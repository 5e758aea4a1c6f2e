// Opening and locking a disk image drive.
#include "host/disk/fat/image_drive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/disk/fat/image_location.h"

namespace bv {

namespace {

// Opens the image and checks what it holds; the descriptor (or -1) and "" or the problem.
std::string OpenAndLocate(const std::string& value, int flags, int* fd, uint64_t* offset,
                          uint64_t* length) {
  *fd = -1;
  std::string file;
  int partition = 0;
  if (!ImageOfDriveValue(value, &file, &partition)) return "this is no disk image";
  *fd = open(file.c_str(), flags | O_CLOEXEC | O_NOCTTY);
  if (*fd < 0) return std::string("the image cannot be opened (") + strerror(errno) + ")";
  return LocateFatVolume(*fd, partition, offset, length);
}

}  // namespace

std::string ImageDriveProblem(const std::string& value) {
  int fd = -1;
  uint64_t offset = 0, length = 0;
  std::string problem = OpenAndLocate(value, O_RDONLY, &fd, &offset, &length);
  if (problem.empty()) {
    FatVolume volume;
    // The run opens the volume itself: the check reads its boot sector, not its whole table.
    problem = volume.Probe(fd, offset, length);  // the volume closes fd
    fd = -1;
  }
  if (fd >= 0) close(fd);
  return problem;
}

int OpenImageDrive(const std::string& value, bool locked, FatVolume* volume, bool* readOnly,
                   std::string* problem) {
  int fd = -1;
  uint64_t offset = 0, length = 0;
  *readOnly = false;
  *problem = OpenAndLocate(value, O_RDWR, &fd, &offset, &length);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    *readOnly = true;
    *problem = OpenAndLocate(value, O_RDONLY, &fd, &offset, &length);
  }
  if (!problem->empty()) {
    if (fd >= 0) close(fd);
    return kUnusableSettingStatus;
  }
  // The whole image, for as long as it is open, with both kinds of lock: an emulator holding
  // any lock on it (an open-file-description or fcntl lock, or flock(2), which the other kind
  // does not see) refuses this one, and this one refuses an emulator started meanwhile.
  if (!locked) {
    struct flock lock = {};
    lock.l_type = *readOnly ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    int error = 0;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      error = errno;
    } else if (flock(fd, (*readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
      error = errno == EWOULDBLOCK ? EAGAIN : errno;
    }
    if (error != 0) {
      close(fd);
      if (error == EAGAIN || error == EACCES) {
        *problem =
            "the image is in use by another program (an emulator running it?); close that "
            "program first";
        return kBusyStatus;
      }
      *problem = std::string("the image cannot be locked (") + strerror(error) + ")";
      return kUnusableSettingStatus;
    }
  }
  *problem = volume->Open(fd, offset, length, !*readOnly);
  return problem->empty() ? 0 : kUnusableSettingStatus;
}

}  // namespace bv
