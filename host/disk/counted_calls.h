// The host calls by which a host directory drive changes and reads files, each counted by the
// fault seam of the tests as one step of its kind (and failed, when the seam says so, as the
// host would fail it). Each answers 0 or an errno; a failed read step answers EIO, as a disk
// that cannot read a sector does.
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
// Copies `size` bytes of `from` at `offset` to the end of `to` in the kernel (neither file's
// position moves but `to`'s), a write of the seam per chunk, `first` marking the first write of
// a staged file; copied false (and 0) when the kernel cannot copy between these files.
int CountedKernelCopyRange(FaultSeam& seam, int from, int64_t offset, int to, size_t size,
                           bool first, bool* copied);
int CountedSync(FaultSeam& seam, int fd);
int CountedClose(FaultSeam& seam, int fd);
int CountedRename(FaultSeam& seam, int fromDir, const std::string& from, int toDir,
                  const std::string& to);
int CountedUnlink(FaultSeam& seam, int dirFd, const std::string& name);
// Syncs the directory open as dirFd (an O_PATH descriptor will do).
int CountedDirectorySync(FaultSeam& seam, int dirFd);

// The read steps. A seam of nullptr counts nothing (a host file that is no file of a drive).
// Opens hostPath with `flags` (read-only ones): 0 with *fd, or an errno.
int CountedOpenForReading(FaultSeam* seam, const std::string& hostPath, int flags, int* fd);
// One read or pread (offset < 0: read): 0 with *got (0 at the end), or an errno; EINTR is
// retried.
int CountedRead(FaultSeam* seam, int fd, int64_t offset, uint8_t* buffer, size_t size, size_t* got);
// The listing of a directory about to be read: 0, or EIO when the seam fails it.
int CountedListing(FaultSeam* seam);

}  // namespace bv
