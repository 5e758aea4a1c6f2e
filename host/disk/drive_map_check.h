// The check of the drive map (BOOTVANE_DRIVES) that the Linux entry makes before the DOS
// machine starts: every entry is a drive letter, "=" and an absolute host directory that
// exists, a FAT disk image or block device this program can use (a partition of it after "@"),
// or a volume named by its serial number or label (UUID=, LABEL=), and no letter is mapped
// twice. An entry that cannot be used would otherwise leave
// its drive missing, and the programs would go on to work on Z: instead.
#pragma once

#include <set>
#include <string>

namespace bv {

// "" when every entry can be used (an empty setting, and empty entries between ";", are
// fine); else one line naming the first unusable entry and what is wrong with it:
//     BOOTVANE_DRIVES entry "C=m3/c": the directory must be an absolute path (start with /)
std::string DriveMapProblem(const std::string& drives);

// What is wrong with the form of one entry, without looking at the host's directories: "" when
// it is a drive letter not among `mapped` (capitals), "=" and an absolute directory. The DOS
// machine's own reading of the map takes only such entries.
std::string DriveEntryFormProblem(const std::string& entry, const std::set<char>& mapped);

}  // namespace bv
