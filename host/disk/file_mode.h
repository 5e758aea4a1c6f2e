// Permission changes of host files, where a file system whose modes its mount fixes refuses
// them and that is no failure.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/disk/fault_seam.h"

namespace bv {

// Gives a host file (through fd when it is open, else by its path) the permissions `mode`:
// 0 or a DOS error. Where the file system's modes are fixed by its mount the change is
// refused, and that is no failure: the file has what the mount gives. Counted by the seam,
// which may answer in the host's place.
int ChangeMode(ModeSeam& seam, int fd, const std::string& hostPath, mode_t mode);

}  // namespace bv
