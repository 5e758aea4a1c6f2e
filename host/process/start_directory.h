// Where the programs of the Linux entry start when the user has not said (BOOTVANE_CWD), so
// that the installed `tav` and `tav-install` work from any directory of the host:
// - TAV started in a directory without TAV.CFG starts in the \TAV directory of the first
//   mapped drive (A: to Y:) that holds a TAV.CFG there, where INSTALL puts it unless told
//   otherwise. The home lookup along PATH then runs as always, and a PATH directory holding
//   TAV.CFG still wins.
// - INSTALL started in a directory that holds no distribution set (no TAV.EX_) installs from
//   the set that came with it: dist/ beside the program in the build tree, lib/bootvane/dist
//   of the installation prefix.
#pragma once

#include <string>

#include "host/disk/dos_disk.h"

namespace bv {

// Makes `disk`'s current directory the drive's \TAV when the current one holds no TAV.CFG
// and a drive's \TAV does. Answers whether it moved.
bool StartInTavInstallation(DosDisk& disk);

// The host directory INSTALL starts in: `workingDirectory` when it holds a distribution set,
// else the set that came with `program` (the path of the running executable), when there is
// one, else `workingDirectory`.
std::string InstallSourceDirectory(const std::string& workingDirectory, const std::string& program);

// The path of the running executable ("" when the system does not say).
std::string RunningProgramPath();

}  // namespace bv
