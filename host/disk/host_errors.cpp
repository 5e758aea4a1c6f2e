// Host errors in DOS terms: a full disk is a write error, a refusal of any kind access denied,
// a missing name file not found, a path that cannot lead anywhere path not found.
#include "host/disk/host_errors.h"

#include <cerrno>

#include "program/status_numbers.h"

namespace bv {

int DosErrorOf(int hostErrno, int fallback) {
  switch (hostErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY:
      return kAccessDenied;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOMEM:
      return kNotEnoughMemory;
    case EXDEV:
      return kNotSameDevice;
    // What the file system cannot do at all is a function the DOS machine lacks, not a refusal:
    // a mounted FAT file system served through FUSE answers ENOSYS.
    case ENOSYS:
    case EOPNOTSUPP:
      return kInvalidFunction;
    default:
      return fallback;
  }
}

}  // namespace bv
