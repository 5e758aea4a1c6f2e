// A drive named by its volume instead of its device node, which changes between plug-ins:
// "UUID=1234-ABCD" (the FAT volume serial number, written as blkid writes it) or "LABEL=NAME"
// (the volume label of the boot sector). The volume is looked for in the boot sector at the
// start of every block device the kernel lists (whole disks and partitions alike), without
// udev or blkid.
#pragma once

#include <string>

namespace bv {

// True when a drive-map value names a volume ("UUID=" or "LABEL=" and something after it).
bool IsVolumeName(const std::string& value);

// The block devices listed in `sysBlock` (the kernel's /sys/class/block; each entry a device
// whose "dev" file gives its number, its node /dev/ENTRY) whose volume the value names. "" with
// the one device (as a drive-map value: "/dev/sdb1", or "/dev/loop0@1" for a partition of a
// disk that has no partition devices), else the line that says why none can be taken: none
// holds it, or several do (they are named).
inline constexpr const char* kSysClassBlock = "/sys/class/block";
std::string FindVolumeByName(const std::string& value, const std::string& sysBlock,
                             std::string* device);

}  // namespace bv
