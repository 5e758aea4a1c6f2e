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
    // toupper is undefined for negative values, hence the unsigned char; "c:\TAV" gives 'C'.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
  }
  return disk.CurrentDrive();
}

void Hold(DosDisk& disk, const std::string& dosDirectory, const std::string& what) {
  LockHolder holder;
  const int locked = disk.LockForRun(dosDirectory, &holder);
  if (locked == kBusyStatus) throw ProgramBusy{what, holder};
  // A lock that cannot be taken for another reason ends the run before anything is written:
  // it never goes on unheld.
  Check(locked);
}

}  // namespace

std::string BusyLine(const ProgramBusy& busy) {
  std::string line = busy.what + " is in use by ";
  // A pid of 0 stands for a holder that could not be named.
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
  // "C:\TAV" locks the root "C:\" and is reported as "drive C:".
  Hold(disk, std::string(1, drive) + ":\\", std::string("drive ") + drive + ":");
}

void HoldForRun(DosDisk& disk, const std::string& dosDirectory) {
  HoldDriveForRun(disk, dosDirectory);
  // Only a directory cleanly not there has nothing to hold; one the disk cannot look up ends
  // the run before anything is written, never runs it unheld.
  bool found = false;
  Check(disk.LookUpDirectory(dosDirectory, &found));
  if (!found) return;
  Hold(disk, dosDirectory, FullDosPath(disk, dosDirectory));
}

}  // namespace bv
