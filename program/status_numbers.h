// The numbers both programs end with, each named once: the DOS error numbers that every layer
// answers with (0 for success) and the run-time error report prints, and the Linux exit
// statuses of the entry and its commands. No exit status but 0 and 1 is a DOS error number, so
// a wrapper script can tell a refusal or a restart from a run-time error.
#pragma once

namespace bv {

// DOS error numbers: what the disk, the process layer and the programs answer and report.
enum DosError : int {
  kDosOk = 0,
  kInvalidFunction = 1,  // a function the machine lacks: the file system cannot do it at all
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kNotEnoughMemory = 8,
  kBadEnvironment = 10,
  kBadFormat = 11,
  kNotSameDevice = 17,    // a rename from one drive to another
  kNoMoreFiles = 18,      // a directory search has nothing (more) to deliver
  kDiskReadError = 100,   // a read past the end of a file, or the device failing a read
  kDiskWriteError = 101,  // the disk full, or the device failing a write
  kFileNotOpen = 103,
  kDamagedDisk = 154,  // a volume whose chains run into each other: refused for writing
};

// Run-time error numbers for failures that do not come from a DOS operation: the heap ran out,
// or the program let an unexpected exception escape.
inline constexpr int kHeapOverflow = 203;
inline constexpr int kUnexpectedFailure = 217;

// Linux exit statuses beside the run-time error numbers.
inline constexpr int kFoundDifferenceStatus =
    1;  // --diff: the files differ; --check: missing files
inline constexpr int kUnusableSettingStatus = 64;  // a setting, terminal, parameter or image
inline constexpr int kNoSuchConfigurationStatus = 65;
inline constexpr int kNotInstalledStatus = 66;     // no TAV.CFG in the home directory
inline constexpr int kRootFilesDifferStatus = 67;  // the root files are not the active pair
inline constexpr int kInternalFailureStatus = 70;  // a command ran out of memory or failed inside
// A command's drive, home directory or image that cannot be written (read-only, permissions,
// write-protected, too little free space), found before anything is written.
inline constexpr int kCannotWriteStatus = 73;
inline constexpr int kInputOutputStatus = 74;  // a command's read or write failed on the disk
inline constexpr int kBusyStatus = 75;         // a drive, image or home directory in use
inline constexpr int kPasswordRefusedStatus = 77;
// A device the user may not open, refused as a permission is (the same status as a password).
inline constexpr int kNoPermissionStatus = 77;
inline constexpr int kWarmRestartStatus = 80;  // a restart asked for without BOOTVANE_RESTART
inline constexpr int kColdRestartStatus = 81;

}  // namespace bv
