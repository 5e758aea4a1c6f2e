// One slot record of the configuration list file TAV.DAT (128 bytes), kept as the raw bytes
// of the file. A setter changes only the length byte and the text bytes it writes, so a slot
// read and written back unchanged is byte-identical.
//
// Layout (offset, size): Description 0/46, AutoexecSize 46/4, ConfigSize 50/4, AutoexecTime
// 54/9, ConfigTime 63/9, AutoexecDate 72/9, ConfigDate 81/9, FileName 90/9, AutoexecExt 99/4,
// ConfigExt 103/4, Password 107/21. Integers are little-endian; texts are counted strings,
// cut to their capacity by the setters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "store/counted_string.h"

namespace bv {

constexpr size_t kConfigEntrySize = 128;
constexpr int kSlotCount = 20;  // the list file always holds 20 slots, numbered 1 to 20

constexpr size_t kDescriptionCapacity = 45;
constexpr size_t kStampTextCapacity = 8;
constexpr size_t kFileNameCapacity = 8;
constexpr size_t kExtCapacity = 3;
constexpr size_t kPasswordCapacity = 20;

namespace entry_offset {
constexpr size_t kDescription = 0, kAutoexecSize = 46, kConfigSize = 50, kAutoexecTime = 54,
                 kConfigTime = 63, kAutoexecDate = 72, kConfigDate = 81, kFileName = 90,
                 kAutoexecExt = 99, kConfigExt = 103, kPassword = 107;
}

struct ConfigEntry {
  std::array<uint8_t, kConfigEntrySize> bytes{};

  // Empty marks a free slot.
  std::string Description() const { return Text(entry_offset::kDescription, kDescriptionCapacity); }
  void SetDescription(const std::string& t) {
    SetText(entry_offset::kDescription, kDescriptionCapacity, t);
  }
  bool Free() const { return Description().empty(); }

  uint32_t AutoexecSize() const { return ReadLong(bytes.data() + entry_offset::kAutoexecSize); }
  void SetAutoexecSize(uint32_t n) { WriteLong(bytes.data() + entry_offset::kAutoexecSize, n); }
  uint32_t ConfigSize() const { return ReadLong(bytes.data() + entry_offset::kConfigSize); }
  void SetConfigSize(uint32_t n) { WriteLong(bytes.data() + entry_offset::kConfigSize, n); }

  // hh:mm:ss
  std::string AutoexecTime() const { return Text(entry_offset::kAutoexecTime, kStampTextCapacity); }
  void SetAutoexecTime(const std::string& t) {
    SetText(entry_offset::kAutoexecTime, kStampTextCapacity, t);
  }
  std::string ConfigTime() const { return Text(entry_offset::kConfigTime, kStampTextCapacity); }
  void SetConfigTime(const std::string& t) {
    SetText(entry_offset::kConfigTime, kStampTextCapacity, t);
  }

  // mm/dd/yy
  std::string AutoexecDate() const { return Text(entry_offset::kAutoexecDate, kStampTextCapacity); }
  void SetAutoexecDate(const std::string& t) {
    SetText(entry_offset::kAutoexecDate, kStampTextCapacity, t);
  }
  std::string ConfigDate() const { return Text(entry_offset::kConfigDate, kStampTextCapacity); }
  void SetConfigDate(const std::string& t) {
    SetText(entry_offset::kConfigDate, kStampTextCapacity, t);
  }

  // Base name of the stored pair, such as CONFIG3 or DEFAULT.
  std::string FileName() const { return Text(entry_offset::kFileName, kFileNameCapacity); }
  void SetFileName(const std::string& t) { SetText(entry_offset::kFileName, kFileNameCapacity, t); }

  std::string AutoexecExt() const { return Text(entry_offset::kAutoexecExt, kExtCapacity); }
  void SetAutoexecExt(const std::string& t) {
    SetText(entry_offset::kAutoexecExt, kExtCapacity, t);
  }
  std::string ConfigExt() const { return Text(entry_offset::kConfigExt, kExtCapacity); }
  void SetConfigExt(const std::string& t) { SetText(entry_offset::kConfigExt, kExtCapacity, t); }

  // Empty means none.
  std::string Password() const { return Text(entry_offset::kPassword, kPasswordCapacity); }
  void SetPassword(const std::string& t) { SetText(entry_offset::kPassword, kPasswordCapacity, t); }

 private:
  std::string Text(size_t offset, size_t capacity) const {
    return ReadCounted(bytes.data() + offset, capacity);
  }
  void SetText(size_t offset, size_t capacity, const std::string& t) {
    WriteCounted(bytes.data() + offset, capacity, t);
  }
};

// The extensions that belong to slot n (1 to 20): "A" and "C" followed by n in two digits,
// so slot 3 owns A03 / C03 and slot 12 owns A12 / C12.
struct SlotExtensionPair {
  std::string autoexecExt;
  std::string configExt;
};
SlotExtensionPair SlotExtensions(int n);

}  // namespace bv
