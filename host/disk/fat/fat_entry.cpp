// A directory entry's fields and names.
#include "host/disk/fat/fat_entry.h"

#include <cctype>

namespace bv {

namespace {

char Capital(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

uint32_t FatEntry::FirstCluster() const {
  return (uint32_t{Le16(raw + kEntryFirstClusterHigh)} << 16) | Le16(raw + kEntryFirstClusterLow);
}
uint32_t FatEntry::Size() const { return Le32(raw + kEntrySize); }
FatStamp FatEntry::Stamp() const {
  return FatStamp{Le16(raw + kEntryWriteDate), Le16(raw + kEntryWriteTime)};
}

std::string FatNameOf(const std::string& dosName) {
  if (dosName == "." || dosName == "..") {
    return dosName + std::string(kEntryNameBytes - dosName.size(), ' ');
  }
  size_t point = dosName.find('.');
  std::string name = dosName.substr(0, point);
  std::string extension = point == std::string::npos ? "" : dosName.substr(point + 1);
  if (!IsShortName(name, extension)) return "";
  std::string fcb(kEntryNameBytes, ' ');
  for (size_t i = 0; i < name.size(); ++i) fcb[kEntryName + i] = Capital(name[i]);
  for (size_t i = 0; i < extension.size(); ++i) fcb[kEntryExtension + i] = Capital(extension[i]);
  // A first byte of E5h marks a free slot on the disk; the name keeps it as 05h.
  if (static_cast<uint8_t>(fcb[0]) == kEntryFreeMark) fcb[0] = static_cast<char>(kEntryE5Escape);
  return fcb;
}

std::string DosNameOfEntry(const uint8_t* raw) {
  std::string name(reinterpret_cast<const char*>(raw + kEntryName), kEntryExtension);
  std::string extension(reinterpret_cast<const char*>(raw + kEntryExtension),
                        kEntryNameBytes - kEntryExtension);
  if (static_cast<uint8_t>(name[0]) == kEntryE5Escape) name[0] = static_cast<char>(kEntryFreeMark);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!extension.empty() && extension.back() == ' ') extension.pop_back();
  std::string dos = extension.empty() ? name : name + "." + extension;
  for (char& c : dos) c = Capital(c);
  return dos;
}

bool EntryHasName(const uint8_t* raw, const std::string& name11) {
  for (size_t i = 0; i < kEntryNameBytes; ++i) {
    // Both sides in capitals: another system may have written the short name in lower case
    // ("autoexecbat"), and DOS still takes it for AUTOEXEC.BAT.
    if (std::toupper(raw[kEntryName + i]) != std::toupper(static_cast<unsigned char>(name11[i]))) {
      return false;
    }
  }
  return true;
}

uint8_t LongNameChecksum(const uint8_t* raw) {
  uint8_t sum = 0;
  for (size_t i = 0; i < kEntryNameBytes; ++i) {
    sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + raw[kEntryName + i]);
  }
  return sum;
}

}  // namespace bv
