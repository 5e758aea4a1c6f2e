// What the second line of the run-time error report says of a failed DOS operation: the
// operation and the DOS path it named, "opening C:\TAV\WORK.C02: file not found", so that a
// user can act on it.
#pragma once

#include <string>

#include "host/disk/dos_disk.h"
#include "host/process/program_end.h"

namespace bv {

// The text of a DOS error number: "file not found", "access denied"; "DOS error N" for one
// without a text of its own.
std::string DosErrorText(int error);

// A DOS path in full, as DOS names it: drive, directories from the root, capitals.
// Characters that would reach the terminal as control bytes are shown as "?".
std::string FullDosPath(const DosDisk& disk, const std::string& path);

// The detail of error `error` in the disk's last operation; "" when it began none.
std::string FailureDetail(const DosDisk& disk, int error);

// The same for an operation the program refused itself before the disk began it (a name from a
// damaged record that names no file it may open): "opening C:\TAV\..\X.A01: file not found".
// target is the new name of a rename.
std::string FailureDetailFor(const DosDisk& disk, DosDisk::Operation operation,
                             const std::string& path, int error, const std::string& target = "");

// The report's second line for a failure: the detail it carries, else, for the result of a
// DOS operation, FailureDetail of the disk's last operation. Code that goes on to use the
// disk after a failure (to undo what it had done) fills the detail in first.
std::string ReportDetail(const RuntimeFailure& failure, const DosDisk& disk);

}  // namespace bv
