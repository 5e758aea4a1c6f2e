// Copying files with their stamps, the read-only handling of the root files and the root
// comparison.
#include "store/file_transfer.h"

#include <memory>
#include <vector>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "host/process/run_lock.h"
#include "program/status_numbers.h"
#include "store/config_list.h"
#include "store/dos_name.h"

namespace bv {

namespace {

// Every file the store writes has an 8.3 name; a target whose name is made from a damaged
// record's text is refused as DOS refuses a name it cannot make, before anything is written.
void RequireDosFileName(const Store& store, const std::string& target,
                        std::source_location site = std::source_location::current()) {
  const size_t cut = target.find_last_of("\\/:");
  const std::string name = cut == std::string::npos ? target : target.substr(cut + 1);
  if (IsDosFileName(name)) return;
  RunError(kPathNotFound,
           FailureDetailFor(store.host.Disk(), DosDisk::Operation::kWrite, target, kPathNotFound),
           site);
}

}  // namespace

void CopyFileWithStamp(Store& store, const std::string& source, const std::string& target) {
  RequireDosFileName(store, target);
  // The copy streams and carries the source's exact modification time.
  Check(store.host.Disk().CopyFile(source, target));
}

void CopyFilesWithStamp(Store& store, const std::vector<FileCopy>& copies) {
  for (const FileCopy& c : copies) RequireDosFileName(store, c.target);
  DosDisk& disk = store.host.Disk();
  std::vector<std::unique_ptr<StagedFile>> staged;
  std::vector<StagedFile*> all;
  for (const FileCopy& c : copies) {
    staged.push_back(std::make_unique<StagedFile>());
    all.push_back(staged.back().get());
    Check(disk.StageCopy(c.source, c.target, staged.back().get()));
  }
  Check(disk.Commit(all));
}

void ReplaceFilesTogether(Store& store, const std::vector<FileContents>& files) {
  for (const FileContents& f : files) RequireDosFileName(store, f.path);
  DosDisk& disk = store.host.Disk();
  std::vector<std::unique_ptr<StagedFile>> staged;
  std::vector<StagedFile*> all;
  for (const FileContents& f : files) {
    staged.push_back(std::make_unique<StagedFile>());
    all.push_back(staged.back().get());
    Check(disk.StageReplace(f.path, f.bytes, nullptr, false, staged.back().get()));
  }
  Check(disk.Commit(all));
}

bool IsReadOnly(Store& store, const std::string& path) {
  // A file not there is not read-only; one the disk cannot look at is an error.
  uint8_t attributes = 0;
  const int looked = store.host.Disk().GetAttributes(path, &attributes);
  if (looked == kFileNotFound || looked == kPathNotFound) return false;
  Check(looked);
  return (attributes & attr::kReadOnly) != 0;
}

void SetAttributes(Store& store, const std::string& path, uint8_t value) {
  // A failed change is not an error here: a root file that stays read-only makes the next
  // copy over it fail, and that copy reports it.
  DosDisk& disk = store.host.Disk();
  if (value == attr::kReadOnly) {
    (void)disk.SetReadOnlyAlone(path);
  } else if (value == attr::kArchive) {
    (void)disk.SetArchiveAlone(path);
  }
}

namespace {

bool RootKeptReadOnly(const Store& store) { return store.setup.RootReadOnly() == "Y"; }

}  // namespace

void CopyToRoot(Store& store, const std::string& stored, const std::string& root) {
  RequireDosFileName(store, root);
  if (IsReadOnly(store, root)) SetAttributes(store, root, attr::kArchive);
  CopyFileWithStamp(store, stored, root);
  if (RootKeptReadOnly(store)) SetAttributes(store, root, attr::kReadOnly);
}

void CopyPairToRoot(Store& store, const std::string& storedAutoexec,
                    const std::string& storedConfig) {
  CopyPairToRootOf(store, store.setup.BootDrive(), storedAutoexec, storedConfig);
}

void CopyPairToRootOf(Store& store, const std::string& boot, const std::string& storedAutoexec,
                      const std::string& storedConfig) {
  // Another program on the boot drive ends this one before its root files are touched.
  HoldDriveForRun(store.host.Disk(), boot);
  std::vector<FileCopy> copies;
  if (!storedAutoexec.empty()) copies.push_back({storedAutoexec, boot + "AUTOEXEC.BAT"});
  if (!storedConfig.empty()) copies.push_back({storedConfig, boot + "CONFIG.SYS"});
  for (const FileCopy& c : copies) RequireDosFileName(store, c.target);
  for (const FileCopy& c : copies) {
    if (IsReadOnly(store, c.target)) SetAttributes(store, c.target, attr::kArchive);
  }
  CopyFilesWithStamp(store, copies);
  if (RootKeptReadOnly(store)) {
    for (const FileCopy& c : copies) SetAttributes(store, c.target, attr::kReadOnly);
  }
}

namespace {

// One part of the comparison. The root file is only read, so it need not be made writable
// first; what stays is the attribute rule: an existing root file is read-only afterwards
// exactly when RootReadOnly is "Y". Each file is looked at once for its attributes, size and
// stamp; a change of attributes leaves size and stamp as they are.
bool PartDiffers(Store& store, const std::string& root, const std::string& stored) {
  DosDisk& disk = store.host.Disk();
  FindEntry rootFile;
  // A root file the disk cannot read is an error, never one that is missing; a directory of
  // that name is no root file (the copy over it reports it).
  const int looked = disk.GetFileEntry(root, &rootFile);
  const bool rootFound = looked == kDosOk;
  if (!rootFound && looked != kFileNotFound && looked != kPathNotFound && looked != kAccessDenied) {
    Check(looked);
  }
  if (rootFound && (rootFile.attributes & attr::kReadOnly)) {
    SetAttributes(store, root, attr::kArchive);
  }
  if (rootFound && RootKeptReadOnly(store)) SetAttributes(store, root, attr::kReadOnly);

  FindEntry storedFile;
  Check(disk.GetFileEntry(stored, &storedFile));

  return !rootFound || rootFile.size != storedFile.size ||
         !rootFile.stamp.SameDosStamp(storedFile.stamp);
}

}  // namespace

void CompareWithRoot(Store& store) {
  ReadSetupRecord(store);
  // An empty ActiveDescription names no configuration: looking it up would find the lowest
  // free slot, whose stored files are gone or belong to a deleted entry.
  const std::string active = store.setup.ActiveDescription();
  const int slot = active.empty() ? 0 : FindSlotByDescription(store, active);
  if (slot == 0) return;
  store.AutoexecDiffers = false;
  store.ConfigDiffers = false;
  const ConfigEntry& entry = store.entry;
  std::string bootDrive = store.setup.BootDrive();
  store.AutoexecDiffers = PartDiffers(store, bootDrive + "AUTOEXEC.BAT",
                                      RequireStoredFile(store, entry, slot, FilePart::Autoexec));
  store.ConfigDiffers = PartDiffers(store, bootDrive + "CONFIG.SYS",
                                    RequireStoredFile(store, entry, slot, FilePart::Config));
  store.BothDiffer = store.AutoexecDiffers && store.ConfigDiffers;
}

}  // namespace bv
