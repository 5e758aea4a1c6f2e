// A block device (a CF card or SD card in a reader, a USB stick, an old IDE disk on an adapter)
// as the image of a drive: the same bytes as an image file behind another kind of file. It is
// opened exclusively, which the kernel refuses while the device or one of its partitions is
// mounted or held by another exclusive opener (a running mkfs, an emulator given the device),
// so this program never writes beside a file system driver; and only devices of 512-byte
// logical sectors are taken, the sectors the FAT code reads and writes.
#pragma once

#include <cstdint>
#include <string>

namespace bv {

// True when the path names a block device (links followed).
bool IsBlockDevice(const std::string& path);

// The bytes of the image or device open as `fd`: a file's size, a device's from the kernel.
// "" with the size, else what is wrong.
std::string ImageBytes(int fd, uint64_t* size);

// Where the device or one of its partitions is mounted, from the mount table of this process;
// `point` empty when it is mounted nowhere. `source` is the mounted device's node.
struct DeviceMount {
  std::string point;
  std::string source;
};
DeviceMount MountOfDevice(const std::string& path);

// How a device is opened: for the run (exclusively; a device another program of this system
// holds is opened beside it, unclaimed), by the drive-map check (the same, without waiting), or
// through the claim this program holds already (another node or partition of it is a drive).
enum class DeviceOpen { kForRun, kForCheck, kHeldAlready };

// Opens the device: for writing where its permissions allow (`*readOnly` false), else for
// reading. Held exclusively by another program of this system (its lock on the device node says
// so), the device is opened without the exclusive open and `*claimed` is false: it is read under
// the shared image lock, and claimed before anything is written (ImageLock). Held by anything
// else, the open waits kImageLockWaitMilliseconds for it to end (a reader of this system ends
// its short run meanwhile). 0 with the descriptor, or the status of the refusal with the line
// that says why: kBusyStatus mounted or held, kNoPermissionStatus where the user may not open
// it, kUnusableSettingStatus for anything else (a logical sector size other than 512 bytes
// among them).
int OpenBlockDevice(const std::string& path, bool forWriting, DeviceOpen how, int* fd,
                    bool* readOnly, bool* claimed, std::string* problem);

}  // namespace bv
