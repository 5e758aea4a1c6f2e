// Disk image formats and partition tables: where in an image its FAT volume lies.
#include "host/disk/fat/image_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/disk/fat/fat_layout.h"
#include "host/disk/fat/fat_volume.h"

namespace bv {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadSector(int fd, uint64_t offset, uint8_t sector[512]) {
  return pread(fd, sector, 512, static_cast<off_t>(offset)) == 512;
}

bool IsFatType(uint8_t type) {
  return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C ||
         type == 0x0E;
}
bool IsExtendedType(uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

struct Partition {
  int number = 0;
  uint8_t type = 0;
  uint64_t start = 0, sectors = 0;  // in 512-byte sectors from the image's start
};

bool HasTableSignature(const uint8_t* sector) { return sector[510] == 0x55 && sector[511] == 0xAA; }

// The partitions of an MBR, logical ones of the first extended partition included; false when
// the sector holds no partition table.
bool PartitionsOf(int fd, const uint8_t* mbr, uint64_t imageSectors, std::vector<Partition>* out) {
  if (!HasTableSignature(mbr)) return false;
  uint64_t extendedStart = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* e = mbr + 446 + 16 * i;
    if (e[0] != 0x00 && e[0] != 0x80) return false;  // no boot flag of a partition table
    if (e[4] == 0) continue;
    Partition p{i + 1, e[4], Le32(e + 8), Le32(e + 12)};
    out->push_back(p);
    if (IsExtendedType(p.type) && extendedStart == 0) extendedStart = p.start;
  }
  if (extendedStart == 0) return true;
  // Each extended boot record: a logical partition relative to itself, and the next record
  // relative to the extended partition's start.
  uint64_t record = extendedStart;
  for (int number = 5; number < 5 + 128 && record != 0 && record < imageSectors; ++number) {
    uint8_t ebr[512];
    if (!ReadSector(fd, record * 512, ebr) || !HasTableSignature(ebr)) break;
    const uint8_t* logical = ebr + 446;
    const uint8_t* next = ebr + 462;
    if (logical[4] != 0)
      out->push_back({number, logical[4], record + Le32(logical + 8), Le32(logical + 12)});
    if (next[4] == 0 || !IsExtendedType(next[4])) break;
    record = extendedStart + Le32(next + 8);
  }
  return true;
}

}  // namespace

bool ImageOfDriveValue(const std::string& value, std::string* file, int* partition) {
  *partition = 0;
  if (IsRegularFile(value)) {
    *file = value;
    return true;
  }
  struct stat st;
  if (stat(value.c_str(), &st) == 0) return false;  // a directory, a device
  const size_t at = value.rfind('@');
  if (at == std::string::npos || at + 1 >= value.size() || value.size() - at > 4) return false;
  int number = 0;
  for (size_t i = at + 1; i < value.size(); ++i) {
    if (value[i] < '0' || value[i] > '9') return false;
    number = number * 10 + (value[i] - '0');
  }
  if (number < 1 || !IsRegularFile(value.substr(0, at))) return false;
  *file = value.substr(0, at);
  *partition = number;
  return true;
}

std::string LocateFatVolume(int fd, int partition, uint64_t* offset, uint64_t* length) {
  struct stat st;
  if (fstat(fd, &st) != 0) return std::string("the image cannot be read (") + strerror(errno) + ")";
  uint64_t size = static_cast<uint64_t>(st.st_size);
  uint8_t first[512];
  if (size < 512 || !ReadSector(fd, 0, first)) return "the image is too small to hold a disk";

  // Formats of other emulators hold their sectors elsewhere; they are named, not guessed at.
  if (std::memcmp(first, "QFI\xfb", 4) == 0) {
    return "this is a QEMU qcow image, not a raw one (qemu-img convert -O raw makes one)";
  }
  if (std::memcmp(first, "KDMV", 4) == 0 || std::memcmp(first, "# Disk DescriptorFile", 21) == 0) {
    return "this is a VMDK image, not a raw one (qemu-img convert -O raw makes one)";
  }
  if (std::memcmp(first + 64, "\x7f\x10\xda\xbe", 4) == 0) {
    return "this is a VirtualBox VDI image, not a raw one (qemu-img convert -O raw makes one)";
  }
  if (std::memcmp(first, "conectix", 8) == 0) {
    return "this is a dynamic VHD image; only fixed-size VHD images can be used";
  }
  uint8_t footer[512];
  if (size >= 1024 && ReadSector(fd, size - 512, footer) &&
      std::memcmp(footer, "conectix", 8) == 0) {
    if (Be32(footer + 60) != 2)
      return "this VHD image is not of fixed size; only fixed ones can be used";
    size -= 512;  // the raw image before the footer
  }

  if (FatBootSectorProblem(first, sizeof first).empty()) {
    if (partition != 0) return "this image holds one volume, no partitions to choose from";
    *offset = 0;
    *length = size;
    return "";
  }
  std::vector<Partition> partitions;
  if (!PartitionsOf(fd, first, size / 512, &partitions)) {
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
  *offset = chosen->start * 512;
  *length = chosen->sectors * 512;
  if (*offset >= size || *length > size - *offset) {
    return "partition " + std::to_string(chosen->number) + " reaches beyond the end of the image";
  }
  return "";
}

}  // namespace bv
