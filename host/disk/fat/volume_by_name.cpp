// Finding a FAT volume by its serial number or label among the block devices.
#include "host/disk/fat/volume_by_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/disk/fat/fat_boot_sector.h"
#include "host/disk/fat/fat_layout.h"
#include "host/disk/fat/image_location.h"

namespace bv {

namespace {

constexpr const char* kUuidPrefix = "UUID=";
constexpr const char* kLabelPrefix = "LABEL=";

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The serial number ("1234-ABCD") and label (blanks at its end dropped; "" for none) of the
// FAT boot sector `boot`; false when the sector has no extended boot record to hold them.
bool SerialAndLabel(const uint8_t* boot, std::string* serial, std::string* label) {
  const bool fat32 = Le16(boot + kBootFatSectors16) == 0;
  const size_t record = fat32 ? kBootExtendedRecord32 : kBootExtendedRecord16;
  if (boot[record + kExtendedSignatureAt] != kExtendedSignature &&
      boot[record + kExtendedSignatureAt] != kExtendedSignatureShort) {
    return false;
  }
  const uint32_t number = Le32(boot + record + kExtendedSerialAt);
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", number >> 16, number & 0xFFFF);
  *serial = text;
  label->clear();
  if (boot[record + kExtendedSignatureAt] == kExtendedSignature) {
    label->assign(reinterpret_cast<const char*>(boot + record + kExtendedLabelAt),
                  kExtendedLabelBytes);
    while (!label->empty() && label->back() == ' ') label->pop_back();
    if (*label == "NO NAME") label->clear();
  }
  return true;
}

// The partitions a whole disk without partition devices of its own (a loop device made without
// a partition scan) holds, tried as partition devices would be; a disk whose partitions have
// their devices is looked at through those alone.
constexpr int kMostPartitionsLooked = 16;

bool HasPartitionDevices(const std::string& entry) {
  std::error_code error;
  for (const auto& child : std::filesystem::directory_iterator(entry, error)) {
    if (std::filesystem::exists(child.path() / "partition", error)) return true;
  }
  return false;
}

// Whether the boot sector read holds the volume wanted.
bool Holds(const uint8_t* boot, bool byUuid, const std::string& wanted) {
  if (!FatBootSectorProblem(boot, kSmallestSector).empty()) return false;
  std::string serial, label;
  if (!SerialAndLabel(boot, &serial, &label)) return false;
  return (byUuid ? serial : Upper(label)) == wanted;
}

// Whether the node is the device of number `number` ("8:17"), as /sys lists it.
bool IsDeviceNumbered(const std::string& node, const std::string& number) {
  struct stat st;
  if (stat(node.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  return std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)) == number;
}

}  // namespace

bool IsVolumeName(const std::string& value) {
  return (StartsWith(value, kUuidPrefix) && value.size() > std::strlen(kUuidPrefix)) ||
         (StartsWith(value, kLabelPrefix) && value.size() > std::strlen(kLabelPrefix));
}

std::string FindVolumeByName(const std::string& value, const std::string& sysBlock,
                             std::string* device) {
  const bool byUuid = StartsWith(value, kUuidPrefix);
  const std::string wanted = Upper(value.substr(std::strlen(byUuid ? kUuidPrefix : kLabelPrefix)));
  std::vector<std::string> names, matches, unreadable;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(sysBlock, error)) {
    names.push_back(entry.path().filename().string());
  }
  if (error) {
    return "the block devices cannot be listed (" + sysBlock + ": " + error.message() + ")";
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::ifstream numberFile(sysBlock + "/" + name + "/dev");
    std::string number;
    if (!(numberFile >> number)) continue;  // no device of its own
    const std::string node = "/dev/" + name;
    if (!IsDeviceNumbered(node, number)) continue;
    // Without a wait for a drive with no medium, and never a terminal.
    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      // A device with no medium in it holds no volume; any other failure may hide the one.
      if (errno != ENOMEDIUM && errno != ENXIO) unreadable.push_back(node + ": " + strerror(errno));
      continue;
    }
    uint8_t boot[kSmallestSector];
    const ssize_t got = pread(fd, boot, sizeof boot, 0);
    const int readError = errno;
    if (got < 0) {
      if (readError != ENOMEDIUM) unreadable.push_back(node + ": " + strerror(readError));
    } else if (got == static_cast<ssize_t>(sizeof boot) && Holds(boot, byUuid, wanted)) {
      matches.push_back(node);
    } else if (got == static_cast<ssize_t>(sizeof boot) &&
               !FatBootSectorProblem(boot, sizeof boot).empty() &&
               !HasPartitionDevices(sysBlock + "/" + name)) {
      for (int partition = 1; partition <= kMostPartitionsLooked; ++partition) {
        uint64_t offset = 0, length = 0;
        if (!LocateFatVolume(fd, partition, &offset, &length).empty()) continue;
        if (pread(fd, boot, sizeof boot, static_cast<off_t>(offset)) ==
                static_cast<ssize_t>(sizeof boot) &&
            Holds(boot, byUuid, wanted)) {
          matches.push_back(node + "@" + std::to_string(partition));
        }
      }
    }
    close(fd);
  }
  if (matches.size() == 1) {
    *device = matches[0];
    return "";
  }
  std::string list;
  for (const std::string& node : matches.empty() ? unreadable : matches) {
    list += (list.empty() ? "" : ", ") + node;
  }
  const std::string what =
      std::string("a FAT volume of ") + (byUuid ? "serial number " : "label ") + wanted;
  if (matches.empty()) {
    if (unreadable.empty()) return "no block device holds " + what;
    return "no block device that could be read holds " + what + " (not read: " + list + ")";
  }
  return "several block devices hold " + what + " (" + list + "); name the one meant by its device";
}

}  // namespace bv
