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

// Opens the device for the run: for writing where its permissions allow (`*readOnly` false),
// else for reading; exclusively unless `exclusive` is false (this program holds the device
// already, as the drive of another of its partitions). 0 with the descriptor, or the status of
// the refusal with the line that says why: kBusyStatus mounted or held, kNoPermissionStatus
// where the user may not open it, kUnusableSettingStatus for anything else (a logical sector
// size other than 512 bytes among them).
int OpenBlockDevice(const std::string& path, bool forWriting, bool exclusive, int* fd,
                    bool* readOnly, std::string* problem);

}  // namespace bv
