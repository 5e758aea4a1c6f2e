// The host calls by which a host directory drive changes files, each counted by the fault seam
// of the tests as one step of its kind (and failed, when the seam says so, as the host would
// fail it). Each answers 0 or an errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/disk/fault_seam.h"

namespace bv {

// Writes all of `size` bytes; `first` marks the first write of a staged file. A failed write
// is a full disk: half the bytes get there, then ENOSPC.
int CountedWrite(FaultSeam& seam, int fd, const uint8_t* data, size_t size, bool first);
// Copies the rest of `from` into `to` in the kernel, a write of the seam per chunk; copied
// false (and 0) when the kernel cannot copy between these files.
int CountedKernelCopy(FaultSeam& seam, int from, int to, bool* copied);
int CountedSync(FaultSeam& seam, int fd);
int CountedClose(FaultSeam& seam, int fd);
int CountedRename(FaultSeam& seam, int fromDir, const std::string& from, int toDir,
                  const std::string& to);
int CountedUnlink(FaultSeam& seam, int dirFd, const std::string& name);
// Syncs the directory open as dirFd (an O_PATH descriptor will do).
int CountedDirectorySync(FaultSeam& seam, int dirFd);

}  // namespace bv
