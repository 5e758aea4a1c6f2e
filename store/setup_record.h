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
namespace setup_capacity {
constexpr size_t kBootDrive = 30, kHomeDirectory = 30, kRebootMode = 1, kEditorPath = 30,
                 kActiveDescription = 45, kActiveExt = 3, kRootReadOnly = 1, kUsingCache = 1,
                 kCacheFileName = 30, kCacheFlushCommand = 30;
}

// Offsets of the fields.
namespace setup_offset {
constexpr size_t kBootDrive = 0, kHomeDirectory = 31, kRebootMode = 62, kEditorPath = 64,
                 kActiveDescription = 95, kActiveAutoexecExt = 141, kActiveConfigExt = 145,
                 kReserved = 149, kReservedSize = 45, kRunCount = 194, kRootReadOnly = 198,
                 kUsingCache = 200, kCacheFileName = 202, kCacheFlushCommand = 233;
}

struct SetupRecord {
  std::array<uint8_t, kSetupRecordSize> bytes{};

  std::string BootDrive() const {
    return Text(setup_offset::kBootDrive, setup_capacity::kBootDrive);
  }
  void SetBootDrive(const std::string& t) {
    SetText(setup_offset::kBootDrive, setup_capacity::kBootDrive, t);
  }

  std::string HomeDirectory() const {
    return Text(setup_offset::kHomeDirectory, setup_capacity::kHomeDirectory);
  }
  void SetHomeDirectory(const std::string& t) {
    SetText(setup_offset::kHomeDirectory, setup_capacity::kHomeDirectory, t);
  }

  // "C": cold restart; anything else: warm.
  std::string RebootMode() const {
    return Text(setup_offset::kRebootMode, setup_capacity::kRebootMode);
  }
  void SetRebootMode(const std::string& t) {
    SetText(setup_offset::kRebootMode, setup_capacity::kRebootMode, t);
  }

  std::string EditorPath() const {
    return Text(setup_offset::kEditorPath, setup_capacity::kEditorPath);
  }
  void SetEditorPath(const std::string& t) {
    SetText(setup_offset::kEditorPath, setup_capacity::kEditorPath, t);
  }

  std::string ActiveDescription() const {
    return Text(setup_offset::kActiveDescription, setup_capacity::kActiveDescription);
  }
  void SetActiveDescription(const std::string& t) {
    SetText(setup_offset::kActiveDescription, setup_capacity::kActiveDescription, t);
  }

  std::string ActiveAutoexecExt() const {
    return Text(setup_offset::kActiveAutoexecExt, setup_capacity::kActiveExt);
  }
  void SetActiveAutoexecExt(const std::string& t) {
    SetText(setup_offset::kActiveAutoexecExt, setup_capacity::kActiveExt, t);
  }

  std::string ActiveConfigExt() const {
    return Text(setup_offset::kActiveConfigExt, setup_capacity::kActiveExt);
  }
  void SetActiveConfigExt(const std::string& t) {
    SetText(setup_offset::kActiveConfigExt, setup_capacity::kActiveExt, t);
  }

  // Number of interactive starts so far; 0 in a fresh installation.
  uint32_t RunCount() const { return ReadLong(bytes.data() + setup_offset::kRunCount); }
  void SetRunCount(uint32_t n) { WriteLong(bytes.data() + setup_offset::kRunCount, n); }

  // "Y": the root files are kept read-only; anything else: they are not.
  std::string RootReadOnly() const {
    return Text(setup_offset::kRootReadOnly, setup_capacity::kRootReadOnly);
  }
  void SetRootReadOnly(const std::string& t) {
    SetText(setup_offset::kRootReadOnly, setup_capacity::kRootReadOnly, t);
  }

  // "Y": a disk cache is flushed before every restart; anything else: no flush.
  std::string UsingCache() const {
    return Text(setup_offset::kUsingCache, setup_capacity::kUsingCache);
  }
  void SetUsingCache(const std::string& t) {
    SetText(setup_offset::kUsingCache, setup_capacity::kUsingCache, t);
  }

  std::string CacheFileName() const {
    return Text(setup_offset::kCacheFileName, setup_capacity::kCacheFileName);
  }
  void SetCacheFileName(const std::string& t) {
    SetText(setup_offset::kCacheFileName, setup_capacity::kCacheFileName, t);
  }

  // The arguments given to the cache program; "NONE": run nothing and wait instead.
  std::string CacheFlushCommand() const {
    return Text(setup_offset::kCacheFlushCommand, setup_capacity::kCacheFlushCommand);
  }
  void SetCacheFlushCommand(const std::string& t) {
    SetText(setup_offset::kCacheFlushCommand, setup_capacity::kCacheFlushCommand, t);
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
