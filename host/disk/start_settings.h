// Where the DOS machine stands when a program starts, beyond what the host working directory
// says: BOOTVANE_CWD names the current drive and directory as a DOS path (C:\TAV), which is
// the only way to start inside a disk image, where no host directory can be the working
// directory; BOOTVANE_PATH names DOS directories (C:\TAV;C:\DOS) put before the translated
// host PATH, so a home directory inside an image can be found along PATH. Both are checked
// against the drives before the programs start, as the drive map is: a value that names no
// existing directory is refused with one line rather than leaving the programs on another.
#pragma once

#include <string>
#include <vector>

#include "host/disk/dos_disk.h"

namespace bv {

// BOOTVANE_CWD: "" when it is empty or names an existing directory, which is then the current
// drive and directory of the disk; else one line naming the value and what is wrong with it:
//     BOOTVANE_CWD "C:\NOPE": the directory does not exist
std::string EnterStartDirectory(DosDisk& disk, const std::string& value);

// BOOTVANE_PATH: "" when every entry (entries split at ';', empty ones passed over) names an
// existing directory; they are then in `directories` as DOS writes PATH entries, in capitals
// with backslashes (C:\TAV). Else one line naming the first unusable entry.
std::string StartPathProblem(const DosDisk& disk, const std::string& value,
                             std::vector<std::string>* directories);

}  // namespace bv
