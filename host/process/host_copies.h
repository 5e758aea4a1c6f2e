// Host programs (the editor of Alt-A and Alt-C, the cache program) on files that have no host
// path: the files of a disk-image drive. The program is handed a host copy of each such file
// it is named, under the file's bare name in a private temporary directory (mode 0700), and is
// started there when the DOS machine's current directory is on an image as well; afterwards
// each copy that changed is written back into its file as one replacement, and the directory
// goes. The ending signals (TERM, INT, HUP, QUIT) wait meanwhile, so a signal never leaves the
// directory behind nor cuts a write-back short; the program itself gets them as always.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/disk/dos_disk.h"

namespace bv {

// Starts a program and waits for it: the arguments, and the host directory to start it in
// ("" keeps this process's own); answers 0 or the DOS error code of the start.
using StartProgram =
    std::function<int(const std::vector<std::string>& arguments, const std::string& directory)>;

// Runs `start` on `words` (a command tail split at blanks) with host copies for the words that
// name existing files on image drives: a bare name stays as it is, another path becomes the
// copy's host path. The program starts in the host directory of the DOS machine's current
// directory, or in the copies' directory when that is on an image. Answers what `start`
// answers.
// A copy that cannot be made or written back ends the program with the run-time error report;
// a copy that could not be written back stays in its directory, which the report names.
int RunOnHostCopies(DosDisk& disk, const std::vector<std::string>& words,
                    const StartProgram& start);

}  // namespace bv
