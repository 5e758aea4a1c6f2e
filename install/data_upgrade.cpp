#include "install/data_upgrade.h"

#include <algorithm>
#include <optional>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "install/distribution_files.h"
#include "store/dos_name.h"
#include "store/old_records.h"

namespace bv {

namespace {

constexpr int kStepPauseMilliseconds = 1000;
constexpr char kOldSetupFile[] = "CFG.TMP";
constexpr char kOldListFile[] = "DAT.TMP";

bool Upgrading(const Installer& in) { return in.PreviousVersion >= 1 && in.PreviousVersion <= 3; }

std::vector<uint8_t> WholeFile(Installer& in, const std::string& path) {
  std::vector<uint8_t> bytes;
  Check(in.host.Disk().ReadFile(path, &bytes));
  return bytes;
}

DosStamp InstallationStamp(Installer& in) {
  const DosDateTime now = in.host.Now();
  return StampFromLocal(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

// The user fields of the 198 bytes v2.0 to v2.5 share with this release: everything but
// HomeDirectory (offsets 31 to 61) and RunCount (194 to 197), the reserved bytes included.
void CarrySharedPart(const uint8_t* old, SetupRecord& record) {
  std::copy(old, old + setup_offset::kHomeDirectory, record.bytes.begin());
  std::copy(old + setup_offset::kRebootMode, old + setup_offset::kRunCount,
            record.bytes.begin() + setup_offset::kRebootMode);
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

// The 20 records of an old list, each in the first bytes of a 128-byte buffer. A list that
// holds fewer (a release that wrote it short, a file cut off) gives the records it holds whole;
// the slots after them are empty, as a slot that was never used. `carried` tells how many were
// read.
using OldList = std::vector<std::array<uint8_t, kConfigEntrySize>>;
OldList ReadOldListFrom(Installer& in, const std::string& path, int version, int* carried) {
  DosDisk& disk = in.host.Disk();
  const size_t size = OldListRecordSize(version);
  uint32_t bytes = 0;
  Check(disk.FileSize(path, &bytes));
  const int whole = static_cast<int>(std::min<uint32_t>(kSlotCount, bytes / size));
  OldList list(kSlotCount);
  for (int i = 0; i < kSlotCount; ++i) {
    list[i].fill(0);
    if (i < whole) Check(disk.ReadRecord(path, size, static_cast<uint32_t>(i), list[i].data()));
  }
  if (carried != nullptr) *carried = whole;
  return list;
}

// The old list put aside in DAT.TMP.
OldList ReadOldList(Installer& in, int version, int* carried = nullptr) {
  return ReadOldListFrom(in, InDestination(in, kOldListFile), version, carried);
}

bool UsedOldSlot(const std::array<uint8_t, kConfigEntrySize>& old) {
  // Every layout begins with the Description.
  return !ReadCounted(old.data(), kDescriptionCapacity).empty();
}

ListRecordV1 V1Record(const std::array<uint8_t, kConfigEntrySize>& old) {
  ListRecordV1 v1;
  std::copy_n(old.begin(), kListRecordSizeV1, v1.bytes.begin());
  return v1;
}

// The extensions v1.0 to v1.2 gave a configuration by its file number text; a text that is no
// number stands for the slot's own number.
SlotExtensionPair V1NumberExtensions(int i, const ListRecordV1& old) {
  return NumberExtensions(DecimalNumber(old.FileNumberText()).value_or(i + 1));
}

// v1.0 to v1.2 named the active configuration by its file number (a number text that is no
// number is configuration 1). Every converted slot takes its own extensions, so the active
// configuration is the slot whose old file number that was, and takes that slot's extensions;
// without such a slot the number's own.
void CarryV1(const SetupRecordV1& old, const OldList* list, SetupRecord& record) {
  record.SetBootDrive(old.BootDrive());
  record.SetEditorPath(old.EditorPath());
  record.SetActiveDescription(old.ActiveDescription());
  SlotExtensionPair ext = NumberExtensions(DecimalNumber(old.ActiveNumberText()).value_or(1));
  if (list != nullptr) {
    for (int i = 0; i < kSlotCount; ++i) {
      if (!UsedOldSlot((*list)[i])) continue;
      if (V1NumberExtensions(i, V1Record((*list)[i])).autoexecExt == ext.autoexecExt) {
        ext = SlotExtensions(i + 1);
        break;
      }
    }
  }
  record.SetActiveAutoexecExt(ext.autoexecExt);
  record.SetActiveConfigExt(ext.configExt);
}

// A v2 list whose active configuration lies in a slot with another slot's extensions: that slot
// takes its own extensions in the conversion, and the setup record follows it. A slot that owns
// the active extensions keeps them. Of several slots naming the active extensions, the one with
// the record's active description is the active one; else the first.
void FollowActiveSlot(const OldList& list, size_t recordSize, SetupRecord& record) {
  const std::string active = record.ActiveAutoexecExt();
  int moved = 0;
  bool described = false;
  for (int i = 0; i < kSlotCount; ++i) {
    if (!UsedOldSlot(list[i])) continue;
    ConfigEntry old;
    std::copy_n(list[i].begin(), recordSize, old.bytes.begin());
    if (old.AutoexecExt() != active) continue;
    if (SlotExtensions(i + 1).autoexecExt == active) return;
    const bool named = old.Description() == record.ActiveDescription();
    if (moved == 0 || (named && !described)) {
      moved = i + 1;
      described = named;
    }
  }
  if (moved == 0) return;
  const SlotExtensionPair ext = SlotExtensions(moved);
  record.SetActiveAutoexecExt(ext.autoexecExt);
  record.SetActiveConfigExt(ext.configExt);
}

// The distributed record with the old release's settings carried over by the release found.
// An old record of this release's own size is this release's: every setting carried, and the
// list converts as v2.6's.
SetupRecord MergedSetupRecord(Installer& in, const SetupRecord& distributed,
                              const std::string& oldSetup, const OldList* list) {
  DosDisk& disk = in.host.Disk();
  uint32_t size = 0;
  Check(disk.FileSize(oldSetup, &size));
  SetupRecord record = distributed;
  if (size == kSetupRecordSize) {
    SetupRecord current;
    Check(disk.ReadRecord(oldSetup, kSetupRecordSize, 0, current.bytes.data()));
    CarryCurrent(current, record);
    in.PreviousVersion = 3;
  } else if (in.PreviousVersion == 1) {
    SetupRecordV1 v1;
    Check(disk.ReadRecord(oldSetup, kSetupRecordSizeV1, 0, v1.bytes.data()));
    CarryV1(v1, list, record);
  } else {
    SetupRecordV26 v26;  // v2.0 to v2.5 fill its first 198 bytes
    if (in.PreviousVersion == 2) {
      Check(disk.ReadRecord(oldSetup, kSetupRecordSizeV2, 0, v26.bytes.data()));
      CarrySharedPart(v26.bytes.data(), record);
    } else {
      Check(disk.ReadRecord(oldSetup, kSetupRecordSizeV26, 0, v26.bytes.data()));
      CarryV26(v26, record);
    }
    if (list != nullptr) FollowActiveSlot(*list, OldListRecordSize(in.PreviousVersion), record);
  }
  record.SetRunCount(2);
  return record;
}

// The setup file as installed: the distribution's TAV.CF_ with record 0 replaced, in one step.
void WriteSetupFile(Installer& in, const SetupRecord& record) {
  std::vector<uint8_t> bytes = WholeFile(in, InSource(in, "TAV.CF_"));
  std::copy(record.bytes.begin(), record.bytes.end(), bytes.begin());
  const DosStamp stamp = InstallationStamp(in);
  Check(in.host.Disk().ReplaceFile(InDestination(in, "TAV.CFG"), bytes, &stamp));
}

SetupRecord DistributedRecord(Installer& in) {
  SetupRecord record;
  Check(
      in.host.Disk().ReadRecord(InSource(in, "TAV.CF_"), kSetupRecordSize, 0, record.bytes.data()));
  return record;
}

bool SameBytes(Installer& in, const std::string& a, const std::string& b) {
  if (!FileExists(in, a) || !FileExists(in, b)) return false;
  return WholeFile(in, a) == WholeFile(in, b);
}

void StepMessage(Installer& in, const std::string& text) {
  ShowStatus(in, text);
  in.host.Pause(kStepPauseMilliseconds);
  ClearStatus(in);
}

// A stored file that changes its name in the conversion. The run that was stopped may have
// moved it already: then the new name is there and the old one is not.
struct StoredFileMove {
  std::string from, to;
};

void MoveStoredFile(Installer& in, const StoredFileMove& move) {
  DosDisk& disk = in.host.Disk();
  if (!FileExists(in, move.from) && FileExists(in, move.to)) return;
  Check(disk.Rename(move.from, move.to));
}

// A name part taken from an old record (a v1 file number, an extension) is used only when it is
// a plain DOS name part; any other names no file, which ends as a missing old file does.
void RequireNamePart(Installer& in, const std::string& part, const StoredFileMove& move) {
  if (IsDosBaseName(part)) return;
  RunError(kFileNotFound, FailureDetailFor(in.host.Disk(), DosDisk::Operation::kRename, move.from,
                                           kFileNotFound, move.to));
}

// Slot i + 1 of a v1.0 to v1.2 list: its stored files AUTOEXEC.n and CONFIG.n get the names of
// the slot's new entry, CONFIGs.Ass and CONFIGs.Css for slot s. The extensions are the slot's
// own even where the old file number was another (as in a list whose entries were deleted and
// added again): every extension of this release belongs to its slot, and a pair under another
// slot's extensions would be refused as a damaged record, so that TAV could never use it.
void ConvertV1Slot(Installer& in, int i, const ListRecordV1& old, ConfigEntry& entry,
                   std::vector<StoredFileMove>& moves) {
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
  const std::string number = old.FileNumberText();
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const StoredFileMove move{
        InDestination(in, (part == FilePart::Autoexec ? "AUTOEXEC." : "CONFIG.") + number),
        InDestination(in, StoredFileName(entry, part))};
    // The number text is the old files' extension: a plain name part, never a path.
    RequireNamePart(in, number, move);
    moves.push_back(move);
  }
}

// A v2 slot whose extensions are not its own (data that breaks the slot rules) is converted as
// the v1.0 to v1.2 slots are: it takes its own extensions, and its stored files, found under
// the extensions the record names, take them too.
void GiveOwnExtensions(Installer& in, int slot, ConfigEntry& entry,
                       std::vector<StoredFileMove>& moves) {
  const SlotExtensionPair own = SlotExtensions(slot);
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const bool autoexec = part == FilePart::Autoexec;
    const std::string named = autoexec ? entry.AutoexecExt() : entry.ConfigExt();
    const std::string& ownExt = autoexec ? own.autoexecExt : own.configExt;
    if (named == ownExt) continue;
    const StoredFileMove move{InDestination(in, entry.FileName() + "." + named),
                              InDestination(in, entry.FileName() + "." + ownExt)};
    RequireNamePart(in, entry.FileName(), move);
    RequireNamePart(in, named, move);
    moves.push_back(move);
    if (autoexec) {
      entry.SetAutoexecExt(ownExt);
    } else {
      entry.SetConfigExt(ownExt);
    }
  }
}

}  // namespace

void NoteWorkFilesLeft(Installer& in) {
  in.upgrade = UpgradeState{};
  in.upgrade.setupLeft = FileExists(in, InDestination(in, kOldSetupFile));
  in.upgrade.listLeft = FileExists(in, InDestination(in, kOldListFile));
}

bool WorkFilesLeft(const Installer& in) { return in.upgrade.setupLeft || in.upgrade.listLeft; }

void InstallSetupFile(Installer& in) {
  DosDisk& disk = in.host.Disk();
  UpgradeState& up = in.upgrade;
  const std::string setupFile = InDestination(in, "TAV.CFG");
  const std::string oldSetup = InDestination(in, kOldSetupFile);
  const std::string oldList = InDestination(in, kOldListFile);
  const std::string source = InSource(in, "TAV.CF_");

  if (!Upgrading(in)) {
    // Nothing of the old file is carried over: the distributed one takes its place in one step.
    StepMessage(in, "Renaming TAV.CFG to CFG.TMP");
    DistributedRecord(in);  // a missing TAV.CF_ ends here, before anything changed
    ShowStatus(in, "Copying TAV.CFG to " + in.DestinationPath);
    PlainCopy(in, source, setupFile);
    in.host.Pause(kStepPauseMilliseconds);
    ClearStatus(in);
    ShowStatus(in, "Updating TAV Setup File");
    ClearStatus(in);
    return;
  }

  if (up.setupLeft && !up.listLeft && FileExists(in, setupFile) &&
      !SameBytes(in, setupFile, oldSetup)) {
    // The run that was stopped merged the setup file and converted the list (or there was no
    // list): both stay as they are.
    up.alreadyDone = true;
    ShowStatus(in, "Updating TAV Setup File");
    ClearStatus(in);
    return;
  }
  if (!up.setupLeft && up.listLeft) {
    // The run that was stopped found no setup file of the old release to put aside, so TAV.CFG
    // is this release's: the distributed one, or one an earlier installation merged.
    ShowStatus(in, "Updating TAV Setup File");
    if (!SameBytes(in, setupFile, source)) {
      SetupRecord own;
      Check(disk.ReadRecord(setupFile, kSetupRecordSize, 0, own.bytes.data()));
      SetupRecord record = DistributedRecord(in);
      CarryCurrent(own, record);
      record.SetRunCount(2);
      WriteSetupFile(in, record);
    }
    ClearStatus(in);
    return;
  }

  // The old data is put aside before anything is made of it: the setup file, then the list
  // (for v1.0 to v1.2 the version choice gave TAV.FIL the list's name).
  if (!up.setupLeft) {
    ShowStatus(in, "Renaming TAV.CFG to CFG.TMP");
    Check(disk.CopyFile(setupFile, oldSetup));
    in.host.Pause(kStepPauseMilliseconds);
    ClearStatus(in);
  }
  const std::string listFile = InDestination(in, "TAV.DAT");
  if (!up.listLeft && FileExists(in, listFile)) {
    Check(disk.CopyFile(listFile, oldList));
    up.listPutAside = true;
  }

  if (FileExists(in, source)) StepMessage(in, "Copying TAV.CFG to " + in.DestinationPath);
  const SetupRecord distributed = DistributedRecord(in);
  ShowStatus(in, "Updating TAV Setup File");
  std::optional<OldList> list;
  if (FileExists(in, oldList)) {
    uint32_t oldSize = 0;
    Check(disk.FileSize(oldSetup, &oldSize));
    list = ReadOldList(in, oldSize == kSetupRecordSize ? 3 : in.PreviousVersion);
  }
  WriteSetupFile(in, MergedSetupRecord(in, distributed, oldSetup, list ? &*list : nullptr));
  ClearStatus(in);
}

void ConvertConfigList(Installer& in) {
  DosDisk& disk = in.host.Disk();
  UpgradeState& up = in.upgrade;
  if (up.alreadyDone) return;
  const int version = in.PreviousVersion;
  const std::string oldList = InDestination(in, kOldListFile);
  const std::string listFile = InDestination(in, "TAV.DAT");
  const std::string putAside =
      version == 1 ? "Renaming TAV.FIL to DAT.TMP" : "Renaming TAV.DAT to DAT.TMP";

  if (!FileExists(in, oldList)) {
    ShowStatus(in, putAside);
    Check(disk.CopyFile(listFile, oldList));
    up.listPutAside = true;
    in.host.Pause(kStepPauseMilliseconds);
    ClearStatus(in);
  } else if (up.listPutAside) {
    StepMessage(in, putAside);  // put aside with the setup file
  }

  const std::string source = InSource(in, "TAV.DA_");
  if (FileExists(in, source)) StepMessage(in, "Copying TAV.DAT to " + in.DestinationPath);

  ShowStatus(in, "Updating Configuration Data File");
  std::vector<uint8_t> list = WholeFile(in, source);
  int carried = kSlotCount;
  const OldList old = ReadOldList(in, version, &carried);
  if (carried < kSlotCount) {
    StepMessage(in, "Short Configuration Data File: " + std::to_string(carried) + " Of " +
                        std::to_string(kSlotCount) + " Records Carried");
    ShowStatus(in, "Updating Configuration Data File");
  }
  const size_t oldSize = OldListRecordSize(version);
  std::vector<StoredFileMove> moves;
  for (int i = 0; i < kSlotCount; ++i) {
    ConfigEntry entry;
    Check(disk.ReadRecord(source, kConfigEntrySize, static_cast<uint32_t>(i), entry.bytes.data()));
    if (!UsedOldSlot(old[i])) continue;  // stays as distributed
    if (version == 1) {
      ConvertV1Slot(in, i, V1Record(old[i]), entry, moves);
    } else {
      // v2.0 to v2.5 had no passwords: the fields up to ConfigExt, Password empty.
      std::copy_n(old[i].begin(), oldSize, entry.bytes.begin());
      if (version == 2) entry.SetPassword("");
      GiveOwnExtensions(in, i + 1, entry, moves);
    }
    std::copy(entry.bytes.begin(), entry.bytes.end(), list.begin() + i * kConfigEntrySize);
  }
  Check(disk.ReplaceFile(listFile, list, nullptr, true));
  for (const StoredFileMove& move : moves) MoveStoredFile(in, move);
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
      ShowStatus(in, "Updating " + StoredFileName(entry, part));
      RepairHeader(in.store, RequireStoredFileIn(disk, in.DestinationPath, entry, n, part),
                   entry.Description(), part);
    }
    in.host.Pause(kStepPauseMilliseconds);
  }
}

void CheckOldRelease(Installer& in) {
  if (!Upgrading(in)) return;
  DosDisk& disk = in.host.Disk();
  // Every file of the old release that the upgrade reads is read whole once: a read that
  // fails ends here.
  for (const char* name : {"TAV.CFG", kOldSetupFile, "TAV.DAT", kOldListFile, "TAV.FIL"}) {
    const std::string path = InDestination(in, name);
    if (FileExists(in, path)) WholeFile(in, path);
  }
  const std::string oldSetup = InDestination(in, kOldSetupFile);
  const std::string setup = FileExists(in, oldSetup) ? oldSetup : InDestination(in, "TAV.CFG");
  std::string list = InDestination(in, kOldListFile);
  if (!FileExists(in, list)) list = InDestination(in, "TAV.DAT");
  // The records the merge and the conversion take, read as they will read them: an old file
  // too short for its record ends here too. The merge's choice of layout is made again later.
  const int chosen = in.PreviousVersion;
  std::optional<OldList> old;
  if (FileExists(in, setup)) {
    uint32_t size = 0;
    Check(disk.FileSize(setup, &size));
    if (FileExists(in, list)) {
      old = ReadOldListFrom(in, list, size == kSetupRecordSize ? 3 : chosen, nullptr);
    }
    MergedSetupRecord(in, DistributedRecord(in), setup, old ? &*old : nullptr);
  } else if (FileExists(in, list)) {
    ReadOldListFrom(in, list, chosen, nullptr);
  }
  in.PreviousVersion = chosen;
}

void RemoveWorkFiles(Installer& in) {
  DosDisk& disk = in.host.Disk();
  for (const char* name : {kOldListFile, kOldSetupFile}) {
    const std::string path = InDestination(in, name);
    if (FileExists(in, path)) Check(disk.Delete(path));
  }
}

}  // namespace bv
