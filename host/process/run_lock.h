// One program at a time on a home directory and a drive, as on a DOS machine: TAV and INSTALL
// hold their home directory (INSTALL: its destination) and every drive they write for the
// whole run. A program that finds one of them held by another ends before it writes or draws
// anything: one line on standard error naming what is busy and who holds it, exit status 75.
// Programs that only read (a listing of the configurations) take no lock and are not blocked.
#pragma once

#include <string>

#include "host/disk/dos_disk.h"
#include "host/process/linux_entry.h"  // kBusyStatus

namespace bv {

// Thrown when another program holds what a program needs; the Linux entry writes BusyLine on
// standard error and ends with kBusyStatus.
struct ProgramBusy {
  std::string what;  // "C:\TAV", "drive C:"
  LockHolder holder;
};

// "C:\TAV is in use by process 4242 (tav); try again when it has ended."
std::string BusyLine(const ProgramBusy& busy);

// Holds the directory and the drive that holds it for the rest of the run (both already held
// by this disk: nothing more happens). A directory that does not exist (yet) holds its drive
// alone.
void HoldForRun(DosDisk& disk, const std::string& dosDirectory);
// Holds a drive (a letter, "C:\" or any path on it) for the rest of the run.
void HoldDriveForRun(DosDisk& disk, const std::string& dosPathOnDrive);

}  // namespace bv
