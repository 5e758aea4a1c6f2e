// The setup file TAV.CFG and the opening and closing of the two store files.
#include <vector>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "store/store.h"

namespace bv {

// The store files are opened for reading and writing, so a file that is missing, cannot be
// read or is read-only ends the program, as opening it so on DOS would.
void OpenStoreFile(Store& store, const std::string& name) {
  DosDisk& disk = store.host.Disk();
  std::vector<uint8_t> bytes;
  Check(disk.ReadFile(name, &bytes));
  uint8_t attributes = 0;
  Check(disk.GetAttributes(name, &attributes));
  if (attributes & attr::kReadOnly) {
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
  OpenStoreFile(store, store.setupFileName);
  OpenStoreFile(store, store.listFileName);
  store.isOpen = true;
}

void OpenStoreForReading(Store& store) {
  DosDisk& disk = store.host.Disk();
  std::vector<uint8_t> bytes;
  Check(disk.ReadFile(store.setupFileName, &bytes));
  Check(disk.ReadFile(store.listFileName, &bytes));
  store.isOpen = true;
}

void CloseStore(Store& store) {
  CheckOpen(store);
  store.isOpen = false;
}

void ReadSetupRecord(Store& store) {
  CheckOpen(store);
  SetupRecord record;
  Check(
      store.host.Disk().ReadRecord(store.setupFileName, kSetupRecordSize, 0, record.bytes.data()));
  store.setup = record;
}

void WriteSetupRecord(Store& store) {
  CheckOpen(store);
  OpenStoreFile(store, store.setupFileName);
  Check(store.host.Disk().WriteRecord(store.setupFileName, kSetupRecordSize, 0,
                                      store.setup.bytes.data()));
}

void LoadSetup(Store& store, const std::function<std::string()>& firstRunSetup) {
  ReadSetupRecord(store);
  std::string current = store.host.Disk().CurrentDirectory();
  if (store.setup.HomeDirectory() != current) {
    // A cut path would name another directory; never record one.
    if (current.size() > setup_capacity::kHomeDirectory) RunError(kPathNotFound);
    store.setup.SetHomeDirectory(current);
    WriteSetupRecord(store);
  }
  if (store.setup.RunCount() == 0 && firstRunSetup) {
    std::string bootDrive = firstRunSetup();
    store.setup.SetBootDrive(bootDrive);
  }
  store.setup.SetRunCount(store.setup.RunCount() + 1);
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
