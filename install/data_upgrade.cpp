#include "install/data_upgrade.h"

#include <algorithm>

#include "host/process/program_end.h"
#include "install/distribution_files.h"
#include "store/dos_name.h"
#include "store/old_records.h"

namespace bv {

namespace {

constexpr int kStepPauseMilliseconds = 1000;

// The user fields of the 198 bytes v2.0 to v2.5 share with this release: everything but
// HomeDirectory (offsets 31 to 61) and RunCount (194 to 197), the reserved bytes included.
void CarrySharedPart(const uint8_t* old, SetupRecord& record) {
  std::copy(old, old + setup_offset::kHomeDirectory, record.bytes.begin());
  std::copy(old + setup_offset::kRebootMode, old + setup_offset::kRunCount,
            record.bytes.begin() + setup_offset::kRebootMode);
}

// v1.0 to v1.2 kept the active configuration by its number; an old number text that is no
// number is taken as configuration 1.
void CarryV1(const SetupRecordV1& old, SetupRecord& record) {
  record.SetBootDrive(old.BootDrive());
  record.SetEditorPath(old.EditorPath());
  record.SetActiveDescription(old.ActiveDescription());
  const SlotExtensionPair ext = NumberExtensions(DecimalNumber(old.ActiveNumberText()).value_or(1));
  record.SetActiveAutoexecExt(ext.autoexecExt);
  record.SetActiveConfigExt(ext.configExt);
}

void CarryV26(const SetupRecordV26& old, SetupRecord& record) {
  CarrySharedPart(old.bytes.data(), record);
  record.SetRootReadOnly(old.RootReadOnly());
  record.SetUsingCache(old.UsingCache());
  record.SetCacheFileName(old.CacheFileName());
  record.SetCacheFlushCommand(old.CacheFlushCommand());
}

// This release's own record: every field but HomeDirectory and RunCount.
void CarryCurrent(const SetupRecord& old, SetupRecord& record) {
  CarrySharedPart(old.bytes.data(), record);
  std::copy(old.bytes.begin() + setup_offset::kRootReadOnly, old.bytes.end(),
            record.bytes.begin() + setup_offset::kRootReadOnly);
}

template <size_t N>
void ReadOldRecord(Installer& in, const std::string& path, uint32_t index,
                   std::array<uint8_t, N>& bytes) {
  Check(in.host.Disk().ReadRecord(path, N, index, bytes.data()));
}

// The record size of the old list by the release found.
size_t OldListRecordSize(int version) {
  switch (version) {
    case 1:
      return kListRecordSizeV1;
    case 2:
      return kListRecordSizeV2;
    default:
      return kConfigEntrySize;
  }
}

// The extensions v1.0 to v1.2 gave a configuration by its file number text; a text that is no
// number stands for the slot's own number.
SlotExtensionPair V1NumberExtensions(int i, const ListRecordV1& old) {
  return NumberExtensions(DecimalNumber(old.FileNumberText()).value_or(i + 1));
}

// Slot i + 1 of a v1.0 to v1.2 list: its stored files AUTOEXEC.n and CONFIG.n get the names of
// the slot's new entry, CONFIGs.Ass and CONFIGs.Css for slot s. The extensions are the slot's
// own even where the old file number was another (as in a list whose entries were deleted and
// added again): every extension of this release belongs to its slot, and a pair under another
// slot's extensions would be refused as a damaged record, so that TAV could never use it.
void ConvertV1Slot(int i, const ListRecordV1& old, ConfigEntry& entry) {
  entry.SetDescription(old.Description());
  entry.SetAutoexecSize(old.AutoexecSize());
  entry.SetConfigSize(old.ConfigSize());
  entry.SetAutoexecTime(old.AutoexecTime());
  entry.SetAutoexecDate(old.AutoexecDate());
  entry.SetConfigTime(old.ConfigTime());
  entry.SetConfigDate(old.ConfigDate());
  const SlotExtensionPair ext = SlotExtensions(i + 1);
  entry.SetAutoexecExt(ext.autoexecExt);
  entry.SetConfigExt(ext.configExt);
  entry.SetFileName("CONFIG" + std::to_string(i + 1));
  entry.SetPassword("");
}

// The old files are named by the old record's number text, the new ones by the converted
// entry (its slot's own extensions and a DOS base name), each checked as every name from a
// list file is: a record that fails names no files, which ends with run-time error 2 as
// missing old files do.
void RenameV1Files(Installer& in, int slot, const ListRecordV1& old, const ConfigEntry& entry) {
  DosDisk& disk = in.host.Disk();
  const std::string number = old.FileNumberText();
  // The number text is the old files' extension: a plain name part, never a path.
  if (!IsDosBaseName(number)) RunError(kFileNotFound);
  Check(disk.Rename(InDestination(in, "AUTOEXEC." + number),
                    RequireStoredFileIn(in.DestinationPath, entry, slot, FilePart::Autoexec)));
  Check(disk.Rename(InDestination(in, "CONFIG." + number),
                    RequireStoredFileIn(in.DestinationPath, entry, slot, FilePart::Config)));
}

}  // namespace

void MergeSetupFile(Installer& in) {
  DosDisk& disk = in.host.Disk();
  const std::string oldFile = InDestination(in, "CFG.TMP");
  const std::string setupFile = InDestination(in, "TAV.CFG");
  const int version = in.PreviousVersion;

  bool currentLayout = false;
  SetupRecord current;
  SetupRecordV1 v1;
  SetupRecordV26 v26;  // v2.0 to v2.5 fill its first 198 bytes
  if (version >= 1 && version <= 3) {
    uint32_t size = 0;
    Check(disk.FileSize(oldFile, &size));
    currentLayout = size == kSetupRecordSize;
    if (currentLayout) {
      ReadOldRecord(in, oldFile, 0, current.bytes);
    } else if (version == 1) {
      ReadOldRecord(in, oldFile, 0, v1.bytes);
    } else if (version == 2) {
      std::array<uint8_t, kSetupRecordSizeV2> v2{};
      ReadOldRecord(in, oldFile, 0, v2);
      std::copy(v2.begin(), v2.end(), v26.bytes.begin());
    } else {
      ReadOldRecord(in, oldFile, 0, v26.bytes);
    }
  }

  SetupRecord record;
  Check(disk.ReadRecord(setupFile, kSetupRecordSize, 0, record.bytes.data()));
  if (version >= 1 && version <= 3) {
    if (currentLayout) {
      CarryCurrent(current, record);
      // Its list has the 128-byte records of v2.6.
      in.PreviousVersion = 3;
    } else if (version == 1) {
      CarryV1(v1, record);
    } else if (version == 2) {
      CarrySharedPart(v26.bytes.data(), record);
    } else {
      CarryV26(v26, record);
    }
    record.SetRunCount(2);
  }
  Check(disk.WriteRecord(setupFile, kSetupRecordSize, 0, record.bytes.data()));
}

void ConvertConfigList(Installer& in) {
  DosDisk& disk = in.host.Disk();
  const int version = in.PreviousVersion;
  const std::string oldList = InDestination(in, "DAT.TMP");
  const std::string listFile = InDestination(in, "TAV.DAT");

  if (version == 1) {
    ShowStatus(in, "Renaming TAV.FIL to DAT.TMP");
    Check(disk.Rename(InDestination(in, "TAV.FIL"), oldList));
  } else {
    ShowStatus(in, "Renaming TAV.DAT to DAT.TMP");
    Check(disk.Rename(listFile, oldList));
  }
  in.host.Pause(kStepPauseMilliseconds);
  ClearStatus(in);

  const std::string source = InSource(in, "TAV.DA_");
  if (FileExists(in, source)) {
    ShowStatus(in, "Copying TAV.DAT to " + in.DestinationPath);
    PlainCopy(in, source, listFile);
    in.host.Pause(kStepPauseMilliseconds);
    ClearStatus(in);
  }

  ShowStatus(in, "Updating Configuration Data File");
  const size_t oldSize = OldListRecordSize(version);
  // v1.0 to v1.2 named the active configuration by its file number, which the setup merge made
  // into the extensions of that number; the active slot is the one whose old file number that
  // was, and the setup file takes that slot's extensions.
  const std::string setupFile = InDestination(in, "TAV.CFG");
  SetupRecord setup;
  if (version == 1) Check(disk.ReadRecord(setupFile, kSetupRecordSize, 0, setup.bytes.data()));
  int activeSlot = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    const uint32_t index = static_cast<uint32_t>(i);
    ConfigEntry entry;
    Check(disk.ReadRecord(listFile, kConfigEntrySize, index, entry.bytes.data()));
    std::array<uint8_t, kConfigEntrySize> old{};
    Check(disk.ReadRecord(oldList, oldSize, index, old.data()));
    // Every layout begins with the Description.
    if (ReadCounted(old.data(), kDescriptionCapacity).empty()) continue;  // stays as distributed

    ListRecordV1 v1;
    if (version == 1) {
      std::copy_n(old.begin(), kListRecordSizeV1, v1.bytes.begin());
      ConvertV1Slot(i, v1, entry);
      if (activeSlot == 0 && V1NumberExtensions(i, v1).autoexecExt == setup.ActiveAutoexecExt()) {
        activeSlot = i + 1;
      }
    } else {
      // v2.0 to v2.5 had no passwords: the fields up to ConfigExt, Password empty.
      std::copy_n(old.begin(), oldSize, entry.bytes.begin());
      if (version == 2) entry.SetPassword("");
    }
    Check(disk.WriteRecord(listFile, kConfigEntrySize, index, entry.bytes.data(), true));
    if (version == 1) RenameV1Files(in, i + 1, v1, entry);
  }
  if (activeSlot != 0 && SlotExtensions(activeSlot).autoexecExt != setup.ActiveAutoexecExt()) {
    const SlotExtensionPair ext = SlotExtensions(activeSlot);
    setup.SetActiveAutoexecExt(ext.autoexecExt);
    setup.SetActiveConfigExt(ext.configExt);
    Check(disk.WriteRecord(setupFile, kSetupRecordSize, 0, setup.bytes.data()));
  }
  Check(disk.Delete(oldList));
  ClearStatus(in);

  UpdateHeaders(in);

  // The sizes and stamps of the list, from the stored files in the destination.
  Store& store = in.store;
  store.listFileName = listFile;
  OpenStoreFile(store, listFile);
  store.isOpen = true;
  store.setup.SetHomeDirectory(disk.CurrentDirectory());
  RefreshStamps(store);
  store.isOpen = false;
}

void UpdateHeaders(Installer& in) {
  DosDisk& disk = in.host.Disk();
  const std::string listFile = InDestination(in, "TAV.DAT");
  for (int n = 1; n <= kSlotCount; ++n) {
    ConfigEntry entry;
    Check(disk.ReadRecord(listFile, kConfigEntrySize, static_cast<uint32_t>(n - 1),
                          entry.bytes.data()));
    if (entry.FileName().empty()) continue;
    for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
      const std::string name = StoredFileName(entry, part);
      ShowStatus(in, "Updating " + name);
      RepairHeader(in.store, RequireStoredFileIn(in.DestinationPath, entry, n, part),
                   entry.Description(), part);
    }
    in.host.Pause(kStepPauseMilliseconds);
  }
}

}  // namespace bv
