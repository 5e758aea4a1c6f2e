// The setup and list records of the three earlier release families, kept as the raw bytes of
// their files like the current records, so the installer reads (and the tests write) each old
// layout through named fields instead of offsets scattered through the conversion.
//
// Setup file TAV.CFG:
//   v1.0 to v1.2, 143 bytes: boot drive 0/31, a text not carried over 31/31, editor path
//     62/31, active description 93/46, active configuration number as decimal text 139/4;
//   v2.0 to v2.5, 198 bytes: the first 198 bytes of the current layout (BootDrive to RunCount);
//   v2.6, 246 bytes: as v2.0 to v2.5, then RootReadOnly 198/2, UsingCache 200/2,
//     CacheFileName 202/13 (capacity 12), CacheFlushCommand 215/31.
// List file, 20 records:
//   v1.0 to v1.2, TAV.FIL of 94-byte records: Description 0/46, AutoexecSize 46/4, ConfigSize
//     50/4, AutoexecTime 54/9, AutoexecDate 63/9, ConfigTime 72/9, ConfigDate 81/9 (time and
//     date of one file together), file number as decimal text 90/4;
//   v2.0 to v2.5, TAV.DAT of 107-byte records: the current ConfigEntry without Password;
//   v2.6, TAV.DAT of 128-byte records: the current ConfigEntry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "store/config_entry.h"
#include "store/counted_string.h"
#include "store/setup_record.h"

namespace bv {

constexpr size_t kSetupRecordSizeV1 = 143;
constexpr size_t kSetupRecordSizeV2 = 198;
constexpr size_t kSetupRecordSizeV26 = 246;
constexpr size_t kListRecordSizeV1 = 94;
constexpr size_t kListRecordSizeV2 = 107;

// The v1.0 to v1.2 setup record.
struct SetupRecordV1 {
  std::array<uint8_t, kSetupRecordSizeV1> bytes{};

  std::string BootDrive() const { return ReadCounted(bytes.data() + 0, 30); }
  void SetBootDrive(const std::string& t) { WriteCounted(bytes.data() + 0, 30, t); }
  std::string EditorPath() const { return ReadCounted(bytes.data() + 62, 30); }
  void SetEditorPath(const std::string& t) { WriteCounted(bytes.data() + 62, 30, t); }
  std::string ActiveDescription() const { return ReadCounted(bytes.data() + 93, 45); }
  void SetActiveDescription(const std::string& t) { WriteCounted(bytes.data() + 93, 45, t); }
  // The number of the active configuration as decimal text ("3").
  std::string ActiveNumberText() const { return ReadCounted(bytes.data() + 139, 3); }
  void SetActiveNumberText(const std::string& t) { WriteCounted(bytes.data() + 139, 3, t); }
};

// The fields v2.6 added after the 198 bytes it shares with v2.0 to v2.5 and this release.
struct SetupRecordV26 {
  std::array<uint8_t, kSetupRecordSizeV26> bytes{};

  // The first 198 bytes as a current record (the fields after them empty), for the fields the
  // layouts share.
  SetupRecord SharedPart() const;

  std::string RootReadOnly() const { return ReadCounted(bytes.data() + 198, 1); }
  void SetRootReadOnly(const std::string& t) { WriteCounted(bytes.data() + 198, 1, t); }
  std::string UsingCache() const { return ReadCounted(bytes.data() + 200, 1); }
  void SetUsingCache(const std::string& t) { WriteCounted(bytes.data() + 200, 1, t); }
  std::string CacheFileName() const { return ReadCounted(bytes.data() + 202, 12); }
  void SetCacheFileName(const std::string& t) { WriteCounted(bytes.data() + 202, 12, t); }
  std::string CacheFlushCommand() const { return ReadCounted(bytes.data() + 215, 30); }
  void SetCacheFlushCommand(const std::string& t) { WriteCounted(bytes.data() + 215, 30, t); }
};

// The v1.0 to v1.2 list record.
struct ListRecordV1 {
  std::array<uint8_t, kListRecordSizeV1> bytes{};

  std::string Description() const { return ReadCounted(bytes.data() + 0, kDescriptionCapacity); }
  void SetDescription(const std::string& t) {
    WriteCounted(bytes.data() + 0, kDescriptionCapacity, t);
  }
  uint32_t AutoexecSize() const { return ReadLong(bytes.data() + 46); }
  void SetAutoexecSize(uint32_t n) { WriteLong(bytes.data() + 46, n); }
  uint32_t ConfigSize() const { return ReadLong(bytes.data() + 50); }
  void SetConfigSize(uint32_t n) { WriteLong(bytes.data() + 50, n); }
  std::string AutoexecTime() const { return Stamp(54); }
  void SetAutoexecTime(const std::string& t) { SetStamp(54, t); }
  std::string AutoexecDate() const { return Stamp(63); }
  void SetAutoexecDate(const std::string& t) { SetStamp(63, t); }
  std::string ConfigTime() const { return Stamp(72); }
  void SetConfigTime(const std::string& t) { SetStamp(72, t); }
  std::string ConfigDate() const { return Stamp(81); }
  void SetConfigDate(const std::string& t) { SetStamp(81, t); }
  // The number of the stored files AUTOEXEC.n and CONFIG.n as decimal text ("3").
  std::string FileNumberText() const { return ReadCounted(bytes.data() + 90, 3); }
  void SetFileNumberText(const std::string& t) { WriteCounted(bytes.data() + 90, 3, t); }

 private:
  std::string Stamp(size_t offset) const {
    return ReadCounted(bytes.data() + offset, kStampTextCapacity);
  }
  void SetStamp(size_t offset, const std::string& t) {
    WriteCounted(bytes.data() + offset, kStampTextCapacity, t);
  }
};

// A number text of the old records read as a decimal integer: digits alone, optionally signed;
// nothing when the text is no such number (blanks, letters, empty, too large).
std::optional<int> DecimalNumber(const std::string& text);

// The extensions of a number n: "A" and "C" followed by its decimal text, with a "0" in front
// of a one-character text, cut to 3 characters (3 gives A03 / C03, 12 gives A12 / C12).
SlotExtensionPair NumberExtensions(int n);

}  // namespace bv
