// What a host file or directory looks like to a DOS program: directory 10h, read-only 01h from
// the owner's write permission, archive 20h on every file, the size capped at 32 bits, the
// modification time as the stamp; hidden and system where the file system keeps DOS
// attributes itself (vfat, through its attribute ioctls).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "host/disk/directory_search.h"

namespace bv {

// True when the host file system under hostPath keeps DOS attributes (vfat, msdos).
bool KeepsDosAttributes(const std::string& hostPath);

// Name aside, the entry of an existing host file or directory; kFileNotFound when it is
// missing, or is a device, pipe or socket (no file a DOS program could see).
int HostEntryInfo(const std::string& hostPath, bool keepsDosAttributes, FindEntry* entry);
// The same from a stat of the file taken in the same operation.
int HostEntryInfoOfStat(const std::string& hostPath, const struct stat& st, bool keepsDosAttributes,
                        FindEntry* entry);
// The same for `name` in an open directory (its host path `directory`).
int HostEntryInfoAt(int directoryFd, const std::string& directory, const char* name,
                    bool keepsDosAttributes, FindEntry* entry);

// The attribute byte of a file's FAT directory entry, where the file system keeps one (vfat):
// read by the file's host path; written for the entry `name` of a directory opened beneath its
// drive, without following a link. False where there is none to read or write.
bool ReadFatAttributes(const std::string& hostPath, uint32_t* fat);
bool WriteFatAttributes(int dirFd, const std::string& name, uint32_t fat);

}  // namespace bv
