// The whole disk a block device belongs to, from /sys/dev/block: two drive-map entries that
// name one disk through different nodes (the whole disk and one of its partition devices) are
// one device to the kernel's exclusive open, and their volumes are compared where they lie on
// that disk.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace bv {

struct DeviceOnDisk {
  std::string disk;    // the whole disk's device number ("8:16"), empty where /sys does not say
  uint64_t start = 0;  // where the device begins on it, in bytes (0 for the whole disk)
  int partition = 0;   // the partition's number on it, 0 for the whole disk
};

inline constexpr const char* kSysDevBlock = "/sys/dev/block";

// The disk of the device numbered `device`, as `sysDevBlock` (the kernel's /sys/dev/block, or a
// test's own tree of the same form) says.
DeviceOnDisk DiskOfDevice(dev_t device, const std::string& sysDevBlock = kSysDevBlock);

}  // namespace bv
