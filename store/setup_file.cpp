// The setup file TAV.CFG and the opening and closing of the two store files.
#include <vector>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "program/status_numbers.h"
#include "store/store.h"

namespace bv {

// The store files are opened for reading and writing, so a file that is missing, cannot be
// read or is read-only ends the program, as opening it so on DOS would.
void OpenStoreFile(Store& store, const std::string& name) {
  DosDisk& disk = store.host.Disk();
  KeptFile& file = name == store.setupFileName ? store.setupFile : store.listFile;
  bool readOnly = false;
  // Kept open already under this name: the file the name names now, without a lookup when it
  // is still the same one.
  if (!file.IsOpen() || file.Path() != name || disk.RefreshKept(&file, &readOnly) != kDosOk) {
    Check(disk.OpenKept(name, &file));
    Check(disk.RefreshKept(&file, &readOnly));
  }
  if (readOnly) {
    RunError(kAccessDenied,
             FailureDetailFor(disk, DosDisk::Operation::kWrite, name, kAccessDenied));
  }
}

namespace {

void CheckOpen(const Store& store) {
  if (!store.isOpen) RunError(kFileNotOpen);
}

}  // namespace

void OpenStore(Store& store) {
  store.setupWritePending = false;
  OpenStoreFile(store, store.setupFileName);
  OpenStoreFile(store, store.listFileName);
  store.isOpen = true;
}

void OpenStoreForReading(Store& store) {
  DosDisk& disk = store.host.Disk();
  store.setupWritePending = false;
  // Kept open as OpenStore keeps them, but a read-only file is no refusal here.
  for (KeptFile* file : {&store.setupFile, &store.listFile}) {
    const std::string& name = file == &store.setupFile ? store.setupFileName : store.listFileName;
    Check(disk.OpenKept(name, file));
  }
  store.isOpen = true;
}

void CloseStore(Store& store) {
  CheckOpen(store);
  WritePendingSetupRecord(store);
  store.setupFile.Close();
  store.listFile.Close();
  store.isOpen = false;
}

void ReadSetupRecord(Store& store) {
  CheckOpen(store);
  if (store.setupWritePending) return;
  SetupRecord record;
  Check(
      store.host.Disk().ReadKeptRecord(&store.setupFile, kSetupRecordSize, 0, record.bytes.data()));
  store.setup = record;
}

void WriteSetupRecord(Store& store) {
  CheckOpen(store);
  OpenStoreFile(store, store.setupFileName);
  Check(store.host.Disk().WriteRecord(store.setupFileName, kSetupRecordSize, 0,
                                      store.setup.bytes.data()));
  store.setupWritePending = false;
}

void WritePendingSetupRecord(Store& store) {
  if (store.setupWritePending) WriteSetupRecord(store);
}

void LoadSetup(Store& store, const std::function<std::string()>& firstRunSetup, bool deferCount) {
  ReadSetupRecord(store);
  bool written = false;
  std::string current = store.host.Disk().CurrentDirectory();
  if (store.setup.HomeDirectory() != current) {
    // A cut path would name another directory; never record one.
    if (current.size() > setup_capacity::kHomeDirectory) RunError(kPathNotFound);
    store.setup.SetHomeDirectory(current);
    WriteSetupRecord(store);
    written = true;
  }
  const bool firstRun = store.setup.RunCount() == 0;
  if (firstRun && firstRunSetup) {
    std::string bootDrive = firstRunSetup();
    store.setup.SetBootDrive(bootDrive);
  }
  store.setup.SetRunCount(store.setup.RunCount() + 1);
  if (deferCount && !written && !firstRun) {
    store.setupWritePending = true;
    return;
  }
  WriteSetupRecord(store);
}

std::string InDirectory(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '\\') return directory + name;
  return directory + "\\" + name;
}

std::string InHomeDirectory(const Store& store, const std::string& name) {
  return InDirectory(store.setup.HomeDirectory(), name);
}

}  // namespace bv
