// The DOS environment block and command tail of a program started on the host.
#pragma once

#include <string>
#include <vector>

#include "host/disk/dos_disk.h"

namespace bv {

// The host environment in its order as NAME=value strings, with PATH in DOS form: the DOS
// directories of `pathFirst` (BOOTVANE_PATH), then each host directory translated to its DOS
// path, joined with ';'; a directory no drive holds (a relative entry, an empty one) is left
// out. Without a host PATH, directories first make a PATH at the end of the block.
std::vector<std::string> DosEnvironmentBlock(char** hostEnviron, const DosDisk& disk,
                                             const std::vector<std::string>& pathFirst = {});

// The host arguments after the program name, each preceded by one blank (" /WORK"), cut to
// the 127 characters a DOS command tail holds; empty without arguments.
std::string CommandTailFromArgs(int argc, char** argv);

}  // namespace bv
