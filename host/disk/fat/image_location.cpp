// Disk image formats and partition tables: where in an image its FAT volume lies.
#include "host/disk/fat/image_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/disk/fat/block_device.h"
#include "host/disk/fat/fat_boot_sector.h"
#include "host/disk/fat/fat_layout.h"
#include "host/disk/fat/volume_by_name.h"

namespace bv {

namespace {

// A regular file, or a block device: the same bytes behind another kind of file.
bool IsImageFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

bool ReadSector(int fd, uint64_t offset, uint8_t sector[kSmallestSector]) {
  return pread(fd, sector, kSmallestSector, static_cast<off_t>(offset)) == kSmallestSector;
}

bool IsFatType(uint8_t type) {
  return type == kPartitionFat12 || type == kPartitionFat16Small || type == kPartitionFat16 ||
         type == kPartitionFat32 || type == kPartitionFat32Lba || type == kPartitionFat16Lba;
}
bool IsExtendedType(uint8_t type) {
  return type == kPartitionExtended || type == kPartitionExtendedLba ||
         type == kPartitionLinuxExtended;
}

// Logical partitions are numbered from 5, as Linux numbers them; a chain of extended boot
// records longer than this is taken for a damaged one (it may loop).
constexpr int kFirstLogical = 5;
constexpr int kMostLogical = 128;

// The 64-bit fields let starts be added and turned into bytes without wrapping.
struct Partition {
  int number = 0;
  uint8_t type = 0;
  uint64_t start = 0, sectors = 0;  // in 512-byte sectors from the image's start
};

bool HasTableSignature(const uint8_t* sector) {
  return sector[kMbrSignature] == kMbrSignature0 && sector[kMbrSignature + 1] == kMbrSignature1;
}

// The partition entry `index` (from 0) of an MBR or an extended boot record.
const uint8_t* PartitionEntry(const uint8_t* sector, int index) {
  return sector + kMbrPartitionTable + kMbrEntryBytes * index;
}

// The partitions of an MBR, logical ones of the first extended partition included; false when
// the sector holds no partition table.
bool PartitionsOf(int fd, const uint8_t* mbr, uint64_t imageSectors, std::vector<Partition>* out) {
  if (!HasTableSignature(mbr)) return false;
  uint64_t extendedStart = 0;
  for (int i = 0; i < kMbrEntries; ++i) {
    const uint8_t* e = PartitionEntry(mbr, i);
    if (e[kPartitionBootFlag] != kPartitionInactive && e[kPartitionBootFlag] != kPartitionActive) {
      return false;  // no boot flag of a partition table
    }
    if (e[kPartitionType] == kUnusedPartition) continue;
    Partition p{i + 1, e[kPartitionType], Le32(e + kPartitionStart), Le32(e + kPartitionSectors)};
    out->push_back(p);
    if (IsExtendedType(p.type) && extendedStart == 0) extendedStart = p.start;
  }
  if (extendedStart == 0) return true;
  // Each extended boot record: a logical partition relative to itself, and the next record
  // relative to the extended partition's start.
  uint64_t record = extendedStart;
  for (int number = kFirstLogical;
       number < kFirstLogical + kMostLogical && record != 0 && record < imageSectors; ++number) {
    uint8_t ebr[kSmallestSector];
    if (!ReadSector(fd, record * kSmallestSector, ebr) || !HasTableSignature(ebr)) break;
    const uint8_t* logical = PartitionEntry(ebr, 0);
    const uint8_t* next = PartitionEntry(ebr, 1);
    if (logical[kPartitionType] != kUnusedPartition) {
      out->push_back({number, logical[kPartitionType], record + Le32(logical + kPartitionStart),
                      Le32(logical + kPartitionSectors)});
    }
    if (next[kPartitionType] == kUnusedPartition || !IsExtendedType(next[kPartitionType])) break;
    record = extendedStart + Le32(next + kPartitionStart);
  }
  return true;
}

bool Overlap(const Partition& a, const Partition& b) {
  return a.start < b.start + b.sectors && b.start < a.start + a.sectors;
}

// What is wrong when the chosen partition shares sectors with the partition table or another
// partition: a write to it would change the other's files. A logical partition lies inside its
// extended partition, and is weighed against the partitions beside it alone.
std::string OverlapProblem(const Partition& chosen, const std::vector<Partition>& partitions) {
  const std::string name = "partition " + std::to_string(chosen.number);
  if (chosen.start == 0) return name + " overlaps the partition table";
  for (const Partition& p : partitions) {
    if (p.number == chosen.number || p.sectors == 0) continue;
    if (chosen.number >= kFirstLogical && IsExtendedType(p.type)) continue;
    if (Overlap(chosen, p)) {
      return name + " overlaps partition " + std::to_string(p.number) +
             " (the partition table is damaged)";
    }
  }
  return "";
}

}  // namespace

bool ImageOfDriveValue(const std::string& value, std::string* file, int* partition) {
  *partition = 0;
  if (IsVolumeName(value)) {
    // An image whatever the search finds; none found leaves `file` empty, and the opening
    // says why.
    file->clear();
    std::string device;
    if (FindVolumeByName(value, kSysClassBlock, &device).empty()) {
      ImageOfDriveValue(device, file, partition);
    }
    return true;
  }
  if (IsImageFile(value)) {
    *file = value;
    return true;
  }
  struct stat st;
  if (stat(value.c_str(), &st) == 0) return false;  // a directory, a character device
  const size_t at = value.rfind('@');
  if (at == std::string::npos || at + 1 >= value.size() || value.size() - at > 4) return false;
  int number = 0;
  for (size_t i = at + 1; i < value.size(); ++i) {
    if (value[i] < '0' || value[i] > '9') return false;
    number = number * 10 + (value[i] - '0');
  }
  if (number < 1 || !IsImageFile(value.substr(0, at))) return false;
  *file = value.substr(0, at);
  *partition = number;
  return true;
}

std::string LocateFatVolume(int fd, int partition, uint64_t* offset, uint64_t* length) {
  uint64_t size = 0;
  const std::string unreadable = ImageBytes(fd, &size);
  if (!unreadable.empty()) return unreadable;
  uint8_t first[kSmallestSector];
  if (size < kSmallestSector || !ReadSector(fd, 0, first)) {
    return "the image is too small to hold a disk";
  }

  // Formats of other emulators hold their sectors elsewhere; they are named, not guessed at.
  if (std::memcmp(first, "QFI\xfb", 4) == 0) {
    return "this is a QEMU qcow image, not a raw one (qemu-img convert -O raw makes one)";
  }
  if (std::memcmp(first, "KDMV", 4) == 0 || std::memcmp(first, "# Disk DescriptorFile", 21) == 0) {
    return "this is a VMDK image, not a raw one (qemu-img convert -O raw makes one)";
  }
  if (std::memcmp(first + kVdiSignature, "\x7f\x10\xda\xbe", 4) == 0) {
    return "this is a VirtualBox VDI image, not a raw one (qemu-img convert -O raw makes one)";
  }
  const size_t cookie = std::strlen(kVhdCookie);
  if (std::memcmp(first, kVhdCookie, cookie) == 0) {
    return "this is a dynamic VHD image; only fixed-size VHD images can be used";
  }
  uint8_t footer[kVhdFooterBytes];
  if (size >= 2 * kVhdFooterBytes && ReadSector(fd, size - kVhdFooterBytes, footer) &&
      std::memcmp(footer, kVhdCookie, cookie) == 0) {
    if (Be32(footer + kVhdDiskType) != kVhdFixedDisk) {
      return "this VHD image is not of fixed size; only fixed ones can be used";
    }
    size -= kVhdFooterBytes;  // the raw image before the footer
  }

  if (FatBootSectorProblem(first, sizeof first).empty()) {
    if (partition != 0) return "this image holds one volume, no partitions to choose from";
    *offset = 0;
    *length = size;
    return "";
  }
  std::vector<Partition> partitions;
  if (!PartitionsOf(fd, first, size / kSmallestSector, &partitions)) {
    return "the image holds neither a FAT boot sector nor a partition table";
  }
  const Partition* chosen = nullptr;
  for (const Partition& p : partitions) {
    if (partition != 0 && p.number == partition) {
      if (!IsFatType(p.type)) {
        char type[8];
        std::snprintf(type, sizeof type, "%02Xh", p.type);
        return "partition " + std::to_string(partition) + " is no FAT partition (type " + type +
               ")";
      }
      chosen = &p;
      break;
    }
    if (partition == 0 && IsFatType(p.type) && (chosen == nullptr || p.number < chosen->number)) {
      chosen = &p;
    }
  }
  if (chosen == nullptr) {
    if (partition != 0) return "the image has no partition " + std::to_string(partition);
    return "the image has no FAT partition";
  }
  *offset = chosen->start * kSmallestSector;
  *length = chosen->sectors * kSmallestSector;
  if (*offset >= size || *length > size - *offset) {
    return "partition " + std::to_string(chosen->number) + " reaches beyond the end of the image";
  }
  return OverlapProblem(*chosen, partitions);
}

}  // namespace bv
