#include "host/process/run_lock.h"

#include <cctype>

#include "host/disk/dos_attributes.h"
#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// The drive letter a DOS path names, the current drive when it names none.
char DriveOf(const DosDisk& disk, const std::string& dosPath) {
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
  }
  return disk.CurrentDrive();
}

void Hold(DosDisk& disk, const std::string& dosDirectory, const std::string& what) {
  LockHolder holder;
  if (disk.LockForRun(dosDirectory, &holder) == kBusyStatus) {
    throw ProgramBusy{what, holder};
  }
}

}  // namespace

std::string BusyLine(const ProgramBusy& busy) {
  std::string line = busy.what + " is in use by ";
  if (busy.holder.pid == 0) {
    line += "another program";
  } else {
    line += "process " + std::to_string(busy.holder.pid);
    if (!busy.holder.command.empty()) line += " (" + busy.holder.command + ")";
  }
  return line + "; try again when it has ended.";
}

void HoldDriveForRun(DosDisk& disk, const std::string& dosPathOnDrive) {
  const char drive = DriveOf(disk, dosPathOnDrive);
  if (!disk.DriveExists(drive)) return;
  Hold(disk, std::string(1, drive) + ":\\", std::string("drive ") + drive + ":");
}

void HoldForRun(DosDisk& disk, const std::string& dosDirectory) {
  HoldDriveForRun(disk, dosDirectory);
  // One look decides: not there (or a file) holds the drive alone, and a lookup that failed is
  // no absence (the directory might be there, and unheld). A drive's root is always there.
  const bool root = dosDirectory.size() <= 3 && dosDirectory.size() >= 2 && dosDirectory[1] == ':';
  if (root) {
    if (!disk.DirectoryExists(dosDirectory)) return;
  } else {
    uint8_t attributes = 0;
    const int error = disk.GetAttributes(dosDirectory, &attributes);
    if (error == kFileNotFound || error == kPathNotFound) return;
    Check(error);
    if ((attributes & attr::kDirectory) == 0) return;
  }
  Hold(disk, dosDirectory, FullDosPath(disk, dosDirectory));
}

}  // namespace bv
