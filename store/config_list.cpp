// The configuration list file TAV.DAT and its slot lookups.
#include "store/config_list.h"

#include <cstdio>

#include "host/process/program_end.h"
#include "program/status_numbers.h"
#include "store/config_pair.h"
#include "store/file_found.h"

namespace bv {

namespace {

// Runs before the slot number check in both callers, so a store that is not open reports
// kFileNotOpen even when the number is bad too.
void CheckOpen(const Store& store) {
  if (!store.isOpen) RunError(kFileNotOpen);
}

// A failed lookup answers 0; passing that on unchecked ends here instead of turning n - 1 into a
// huge unsigned record number.
void CheckSlotNumber(int n) {
  // The list file holds exactly 20 records; there is nothing to read before the first.
  if (n < 1 || n > kSlotCount) RunError(kDiskReadError);
}

}  // namespace

void ReadSlot(Store& store, int n) {
  CheckOpen(store);
  CheckSlotNumber(n);
  ConfigEntry record;
  // The record is read into a local first, so a failed read leaves the current entry as it was.
  Check(store.host.Disk().ReadKeptRecord(&store.listFile, kConfigEntrySize,
                                         static_cast<uint32_t>(n - 1), record.bytes.data()));
  store.entry = record;
}

// Writes whatever the current entry holds, whichever slot it was read from. Read slot n first and
// change only the entry's fields, or another slot's record ends up in n.
void WriteSlot(Store& store, int n) {
  CheckOpen(store);
  CheckSlotNumber(n);
  OpenStoreFile(store, store.listFileName);
  Check(store.host.Disk().WriteRecord(store.listFileName, kConfigEntrySize,
                                      static_cast<uint32_t>(n - 1), store.entry.bytes.data(),
                                      /*ownerOnly=*/true));
}

// Each step replaces the current entry, so changes to it that were not yet written are lost by a
// lookup.
int FindSlotByDescription(Store& store, const std::string& text) {
  for (int n = 1; n <= kSlotCount; ++n) {
    ReadSlot(store, n);
    if (store.entry.Description() == text) return n;
  }
  return 0;
}

int FindSlotByFileNameFrom(Store& store, const std::string& name, int startSlot, bool includeFree) {
  // A start below 1 is raised to 1. With a start above 20 the loop never runs: the answer is 0 and
  // the current entry stays untouched.
  for (int n = startSlot < 1 ? 1 : startSlot; n <= kSlotCount; ++n) {
    ReadSlot(store, n);
    if (!includeFree && store.entry.Free()) continue;
    if (store.entry.FileName() == name) return n;
  }
  return 0;
}

int FindSlotByFileName(Store& store, const std::string& name) {
  return FindSlotByFileNameFrom(store, name, 1, false);
}

int FindSlotByAutoexecExt(Store& store, const std::string& ext) {
  for (int n = 1; n <= kSlotCount; ++n) {
    ReadSlot(store, n);
    if (store.entry.AutoexecExt() == ext) return n;
  }
  return 0;
}

int FindFreeSlot(Store& store) { return FindSlotByDescription(store, ""); }

std::string StampTimeText(const DosStamp& stamp) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", stamp.hour, stamp.minute, stamp.second);
  return text;
}

std::string StampDateText(const DosStamp& stamp) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", stamp.month, stamp.day, stamp.year % 100);
  return text;
}

namespace {

struct PartStamp {
  uint32_t size = 0;
  std::string time, date;
};

// A stored part that is not there is no error here: it shows as size 0 without a stamp. Only a
// clean "not found" (or a directory of that name) is taken for that; a look that failed ends in
// the run-time error report, so that the list is never written with a part it could not see.
PartStamp StampOf(Store& store, const std::string& path) {
  DosDisk& disk = store.host.Disk();
  PartStamp result;
  if (path.empty()) return result;  // a record that names no stored file
  FindEntry entry;
  const int error = disk.GetFileEntry(path, &entry);
  if (error == kFileNotFound || error == kPathNotFound) return result;
  if (error == kAccessDenied && disk.DirectoryExists(path)) return result;
  Check(error);
  result.size = entry.size;
  result.time = StampTimeText(entry.stamp);
  result.date = StampDateText(entry.stamp);
  return result;
}

}  // namespace

// Goes slot by slot through the current entry, which ends up holding slot 20. Each used slot is
// written on its own, so an error at slot 9 leaves the used slots before it already refreshed.
void RefreshStamps(Store& store) {
  for (int n = 1; n <= kSlotCount; ++n) {
    ReadSlot(store, n);
    if (store.entry.Free()) continue;
    PartStamp autoexec = StampOf(store, StoredFilePath(store, store.entry, n, FilePart::Autoexec));
    PartStamp config = StampOf(store, StoredFilePath(store, store.entry, n, FilePart::Config));
    store.entry.SetAutoexecSize(autoexec.size);
    store.entry.SetAutoexecTime(autoexec.time);
    store.entry.SetAutoexecDate(autoexec.date);
    store.entry.SetConfigSize(config.size);
    store.entry.SetConfigTime(config.time);
    store.entry.SetConfigDate(config.date);
    WriteSlot(store, n);
  }
}

}  // namespace bv
