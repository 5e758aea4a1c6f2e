// The setup record: the one 264-byte record of the setup file TAV.CFG, kept as the raw bytes
// of the file. Every field is reached through its accessor; a setter changes only the length
// byte and the text bytes it writes, so a record read and written back unchanged is
// byte-identical, the reserved bytes and the bytes after each text included.
//
// Layout (offset, size): BootDrive 0/31, HomeDirectory 31/31, RebootMode 62/2, EditorPath
// 64/31, ActiveDescription 95/46, ActiveAutoexecExt 141/4, ActiveConfigExt 145/4, reserved
// 149/45, RunCount 194/4 (little-endian), RootReadOnly 198/2, UsingCache 200/2, CacheFileName
// 202/31, CacheFlushCommand 233/31. Texts are counted strings (length byte, then the
// capacity in bytes); a setter cuts its text to the capacity.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/counted_string.h"

namespace bv {

constexpr size_t kSetupRecordSize = 264;

// Capacities of the text fields.
constexpr size_t kBootDriveCapacity = 30;
constexpr size_t kHomeDirectoryCapacity = 30;
constexpr size_t kRebootModeCapacity = 1;
constexpr size_t kEditorPathCapacity = 30;
constexpr size_t kActiveDescriptionCapacity = 45;
constexpr size_t kActiveExtCapacity = 3;
constexpr size_t kRootReadOnlyCapacity = 1;
constexpr size_t kUsingCacheCapacity = 1;
constexpr size_t kCacheFileNameCapacity = 30;
constexpr size_t kCacheFlushCommandCapacity = 30;

// Offsets of the fields.
namespace setup_offset {
constexpr size_t kBootDrive = 0, kHomeDirectory = 31, kRebootMode = 62, kEditorPath = 64,
                 kActiveDescription = 95, kActiveAutoexecExt = 141, kActiveConfigExt = 145,
                 kReserved = 149, kReservedSize = 45, kRunCount = 194, kRootReadOnly = 198,
                 kUsingCache = 200, kCacheFileName = 202, kCacheFlushCommand = 233;
}

struct SetupRecord {
  std::array<uint8_t, kSetupRecordSize> bytes{};

  std::string BootDrive() const { return Text(setup_offset::kBootDrive, kBootDriveCapacity); }
  void SetBootDrive(const std::string& t) {
    SetText(setup_offset::kBootDrive, kBootDriveCapacity, t);
  }

  std::string HomeDirectory() const {
    return Text(setup_offset::kHomeDirectory, kHomeDirectoryCapacity);
  }
  void SetHomeDirectory(const std::string& t) {
    SetText(setup_offset::kHomeDirectory, kHomeDirectoryCapacity, t);
  }

  // "C": cold restart; anything else: warm.
  std::string RebootMode() const { return Text(setup_offset::kRebootMode, kRebootModeCapacity); }
  void SetRebootMode(const std::string& t) {
    SetText(setup_offset::kRebootMode, kRebootModeCapacity, t);
  }

  std::string EditorPath() const { return Text(setup_offset::kEditorPath, kEditorPathCapacity); }
  void SetEditorPath(const std::string& t) {
    SetText(setup_offset::kEditorPath, kEditorPathCapacity, t);
  }

  std::string ActiveDescription() const {
    return Text(setup_offset::kActiveDescription, kActiveDescriptionCapacity);
  }
  void SetActiveDescription(const std::string& t) {
    SetText(setup_offset::kActiveDescription, kActiveDescriptionCapacity, t);
  }

  std::string ActiveAutoexecExt() const {
    return Text(setup_offset::kActiveAutoexecExt, kActiveExtCapacity);
  }
  void SetActiveAutoexecExt(const std::string& t) {
    SetText(setup_offset::kActiveAutoexecExt, kActiveExtCapacity, t);
  }

  std::string ActiveConfigExt() const {
    return Text(setup_offset::kActiveConfigExt, kActiveExtCapacity);
  }
  void SetActiveConfigExt(const std::string& t) {
    SetText(setup_offset::kActiveConfigExt, kActiveExtCapacity, t);
  }

  // Number of interactive starts so far; 0 in a fresh installation.
  uint32_t RunCount() const { return ReadLong(bytes.data() + setup_offset::kRunCount); }
  void SetRunCount(uint32_t n) { WriteLong(bytes.data() + setup_offset::kRunCount, n); }

  // "Y": the root files are kept read-only; anything else: they are not.
  std::string RootReadOnly() const {
    return Text(setup_offset::kRootReadOnly, kRootReadOnlyCapacity);
  }
  void SetRootReadOnly(const std::string& t) {
    SetText(setup_offset::kRootReadOnly, kRootReadOnlyCapacity, t);
  }

  // "Y": a disk cache is flushed before every restart; anything else: no flush.
  std::string UsingCache() const { return Text(setup_offset::kUsingCache, kUsingCacheCapacity); }
  void SetUsingCache(const std::string& t) {
    SetText(setup_offset::kUsingCache, kUsingCacheCapacity, t);
  }

  std::string CacheFileName() const {
    return Text(setup_offset::kCacheFileName, kCacheFileNameCapacity);
  }
  void SetCacheFileName(const std::string& t) {
    SetText(setup_offset::kCacheFileName, kCacheFileNameCapacity, t);
  }

  // The arguments given to the cache program; "NONE": run nothing and wait instead.
  std::string CacheFlushCommand() const {
    return Text(setup_offset::kCacheFlushCommand, kCacheFlushCommandCapacity);
  }
  void SetCacheFlushCommand(const std::string& t) {
    SetText(setup_offset::kCacheFlushCommand, kCacheFlushCommandCapacity, t);
  }

 private:
  std::string Text(size_t offset, size_t capacity) const {
    return ReadCounted(bytes.data() + offset, capacity);
  }
  void SetText(size_t offset, size_t capacity, const std::string& t) {
    WriteCounted(bytes.data() + offset, capacity, t);
  }
};

}  // namespace bv
