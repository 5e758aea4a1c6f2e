#include "host/disk/fat/block_device_disk.h"

#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bv {

namespace {

// The first word of a one-line /sys file; false where it cannot be read.
bool ReadWord(const std::filesystem::path& file, std::string* word) {
  std::ifstream in(file);
  return static_cast<bool>(in >> *word);
}

}  // namespace

DeviceOnDisk DiskOfDevice(dev_t device, const std::string& sysDevBlock) {
  DeviceOnDisk on;
  const std::string number = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::error_code error;
  // A partition's directory in /sys lies inside its disk's; /sys/dev/block/M:N links to it.
  const std::filesystem::path entry = std::filesystem::canonical(sysDevBlock + "/" + number, error);
  if (error) return on;
  std::string partition, start;
  if (!ReadWord(entry / "partition", &partition)) {
    on.disk = number;
    return on;
  }
  std::string disk;
  if (!ReadWord(entry / "start", &start) || !ReadWord(entry.parent_path() / "dev", &disk)) {
    return on;
  }
  on.disk = disk;
  // /sys counts a partition's start in 512-byte units whatever the device's sectors.
  on.start = std::strtoull(start.c_str(), nullptr, 10) * 512;
  on.partition = static_cast<int>(std::strtol(partition.c_str(), nullptr, 10));
  return on;
}

}  // namespace bv
