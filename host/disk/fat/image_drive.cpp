// Opening and locking a disk image drive.
#include "host/disk/fat/image_drive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/disk/fat/block_device.h"
#include "host/disk/fat/image_location.h"
#include "host/disk/fat/volume_by_name.h"

namespace bv {

namespace {

// An image or device opened, and where its volume lies in it.
struct OpenedImage {
  int fd = -1;
  bool readOnly = true;
  // False for a device opened beside another program of this system, without its exclusive
  // open (OpenBlockDevice).
  bool claimed = true;
  std::string node;  // the file or device node opened
  uint64_t offset = 0, length = 0;
};

// Opens the image or device a value names (`forWriting` where its permissions allow) and
// checks what it holds. 0 with the descriptor (or -1), or the status of the refusal with the
// line that says why.
int OpenAndLocate(const std::string& value, bool forWriting, DeviceOpen how, OpenedImage* opened,
                  std::string* problem) {
  opened->readOnly = !forWriting;
  std::string& file = opened->node;
  int partition = 0;
  if (!ImageOfDriveValue(value, &file, &partition)) {
    *problem = "this is no disk image";
    return kUnusableSettingStatus;
  }
  if (IsVolumeName(value) && file.empty()) {
    *problem = FindVolumeByName(value, kSysClassBlock, &file);
    if (!problem->empty()) return kUnusableSettingStatus;
  }
  int* fd = &opened->fd;
  if (IsBlockDevice(file)) {
    if (int status = OpenBlockDevice(file, forWriting, how, fd, &opened->readOnly, &opened->claimed,
                                     problem)) {
      return status;
    }
  } else {
    const int flags = O_CLOEXEC | O_NOCTTY;
    *fd = open(file.c_str(), (forWriting ? O_RDWR : O_RDONLY) | flags);
    // Permissions, a read-only mount or an immutable file (which refuses even root): the image
    // is read, and every write to it refused.
    if (*fd < 0 && forWriting && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      opened->readOnly = true;
      *fd = open(file.c_str(), O_RDONLY | flags);
    }
    if (*fd < 0) {
      *problem = std::string("the image cannot be opened (") + strerror(errno) + ")";
      return kUnusableSettingStatus;
    }
  }
  *problem = LocateFatVolume(*fd, partition, &opened->offset, &opened->length);
  return problem->empty() ? 0 : kUnusableSettingStatus;
}

}  // namespace

std::string ImageDriveProblem(const std::string& value) {
  OpenedImage opened;
  std::string problem;
  const int status = OpenAndLocate(value, false, DeviceOpen::kForCheck, &opened, &problem);
  if (status == 0) {
    FatVolume volume;
    // The run opens the volume itself: the check reads its boot sector, not its whole table.
    problem = volume.Probe(opened.fd, opened.offset, opened.length);  // the volume closes fd
    opened.fd = -1;
  }
  if (opened.fd >= 0) close(opened.fd);
  // A device mounted or held, or one the user may not open, is refused by the opening for the
  // run with a status of its own; nothing of it has been read here.
  if (status == kBusyStatus || status == kNoPermissionStatus) return "";
  return problem;
}

int OpenImageDrive(const std::string& value, bool locked, FatVolume* volume, bool* readOnly,
                   std::shared_ptr<ImageLock>* lock, std::string* problem) {
  OpenedImage opened;
  // A device this program holds already (another partition of it is a drive too) is open
  // exclusively through that drive's descriptor, which a second exclusive open would meet.
  const int status = OpenAndLocate(
      value, true, locked ? DeviceOpen::kHeldAlready : DeviceOpen::kForRun, &opened, problem);
  const int fd = opened.fd;
  *readOnly = opened.readOnly;
  if (status != 0) {
    if (fd >= 0) close(fd);
    return status;
  }
  // The whole image, for as long as it is open, shared while this program only reads (see
  // ImageLock): an emulator holding any lock on it exclusively (an open-file-description or
  // fcntl lock, or flock(2), which the other kind does not see) refuses this one, and this one
  // refuses an emulator started meanwhile.
  // A device is held with O_EXCL besides, for as long as it is open; one opened beside another
  // program of this system is claimed so before its first write.
  if (!locked) {
    auto taken = std::make_shared<ImageLock>(fd);
    if (!opened.claimed) taken->ClaimDeviceBeforeWrite(opened.node);
    LockHolder holder;
    const bool unlocked = taken->Unlocked();
    int error = taken->TakeShared(&holder);
    // Another program's lock that the kernel lets a shared one beside (a few bytes, or a
    // flock alone) still means an emulator has the image.
    if (error == 0 && !unlocked && taken->ForeignLockHeld()) error = EAGAIN;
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
  *problem = volume->Open(fd, opened.offset, opened.length, !*readOnly);
  return problem->empty() ? 0 : kUnusableSettingStatus;
}

}  // namespace bv
