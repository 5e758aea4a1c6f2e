/*
 * Builds the two data files of a fresh installation as byte images in memory, with fields placed
 * by the record setters, so this code holds no offsets of its own.
 */
#include "store/distribution_data.h"

namespace bv {

std::array<uint8_t, kSetupRecordSize> DistributedSetupRecord() {
  SetupRecord record;
  record.SetBootDrive("C:\\");
  record.SetHomeDirectory("C:\\TAV");  // the installer records the real one
  record.SetRebootMode("W");
  record.SetEditorPath("Z:\\USR\\BIN\\VI");
  record.SetActiveDescription(kDefaultConfigurationDescription);
  record.SetActiveAutoexecExt("A01");
  record.SetActiveConfigExt("C01");
  record.SetRunCount(0);
  record.SetRootReadOnly("N");
  record.SetUsingCache("N");
  record.SetCacheFileName("");
  record.SetCacheFlushCommand("");
  return record.bytes;
}

std::vector<uint8_t> DistributedConfigList() {
  std::vector<uint8_t> bytes;
  bytes.reserve(kSlotCount * kConfigEntrySize);
  // Slots count from 1 and are appended in order: slot n starts at byte (n - 1) *
  // kConfigEntrySize.
  for (int n = 1; n <= kSlotCount; ++n) {
    ConfigEntry entry;
    SlotExtensionPair ext = SlotExtensions(n);
    entry.SetAutoexecExt(ext.autoexecExt);
    entry.SetConfigExt(ext.configExt);
    bytes.insert(bytes.end(), entry.bytes.begin(), entry.bytes.end());
  }
  return bytes;
}

}  // namespace bv
