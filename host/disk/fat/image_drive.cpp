// Opening and locking a disk image drive.
#include "host/disk/fat/image_drive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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
    problem = volume.Open(fd, offset, length, false);  // the volume closes fd
    fd = -1;
  }
  if (fd >= 0) close(fd);
  return problem;
}

int OpenImageDrive(const std::string& value, bool locked, FatVolume* volume, bool* readOnly,
                   std::shared_ptr<ImageLock>* lock, std::string* problem) {
  int fd = -1;
  uint64_t offset = 0, length = 0;
  *readOnly = false;
  *problem = OpenAndLocate(value, O_RDWR, &fd, &offset, &length);
  // Permissions, a read-only mount or an immutable file (which refuses even root): the image
  // is read, and every write to it refused.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    *readOnly = true;
    *problem = OpenAndLocate(value, O_RDONLY, &fd, &offset, &length);
  }
  if (!problem->empty()) {
    if (fd >= 0) close(fd);
    return kUnusableSettingStatus;
  }
  // The whole image, for as long as it is open, shared while this program only reads (see
  // ImageLock): an emulator holding any lock on it exclusively (an open-file-description or
  // fcntl lock, or flock(2), which the other kind does not see) refuses this one, and this one
  // refuses an emulator started meanwhile.
  if (!locked) {
    auto taken = std::make_shared<ImageLock>(fd);
    LockHolder holder;
    int error = taken->TakeShared(&holder);
    // Another program's lock that the kernel lets a shared one beside (a few bytes, or a
    // flock alone) still means an emulator has the image.
    if (error == 0 && taken->ForeignLockHeld()) error = EAGAIN;
    if (error != 0) {
      close(fd);
      if (error == EAGAIN) {
        *problem = holder.pid == 0
                       ? "the image is in use by another program (an emulator running it?); "
                         "close that program first"
                       : "the image is in use by process " + std::to_string(holder.pid) +
                             (holder.command.empty() ? "" : " (" + holder.command + ")") +
                             "; try again when it has ended";
        return kBusyStatus;
      }
      *problem = std::string("the image cannot be locked (") + strerror(error) + ")";
      return kUnusableSettingStatus;
    }
    *lock = std::move(taken);
  }
  *problem = volume->Open(fd, offset, length, !*readOnly);
  return problem->empty() ? 0 : kUnusableSettingStatus;
}

}  // namespace bv
