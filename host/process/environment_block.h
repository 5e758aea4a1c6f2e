// The DOS environment block and command tail of a program started on the host, and the
// program's reader of that block.
#pragma once

#include <cstddef>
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

// A program's place in the environment block as it reads it one string at a time: the next
// string to read, and whether the string just read was the last one.
struct EnvironmentReader {
  size_t position = 0;
  bool EnvironmentEnd = false;
};

// The block's first string, and the one after the last string read; each is cut to the 255
// characters a DOS environment string holds, and EnvironmentEnd tells whether it was the
// block's last. Past the end they answer "".
std::string FirstEnvironmentString(const std::vector<std::string>& block,
                                   EnvironmentReader& reader);
std::string NextEnvironmentString(const std::vector<std::string>& block, EnvironmentReader& reader);

}  // namespace bv
