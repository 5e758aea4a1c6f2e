// Whether a file is there, as every decision from an absence asks it: a disk that cannot tell
// (a directory that cannot be listed, a read that fails) ends the run with the run-time error
// report naming what was looked for, never passes for a file that is missing.
#pragma once

#include <source_location>
#include <string>

#include "host/disk/dos_disk.h"

namespace bv {

// True when a file (not a directory) of that path exists, false when cleanly not.
bool FileFound(const DosDisk& disk, const std::string& path,
               std::source_location site = std::source_location::current());

}  // namespace bv
