// Permission changes on the host. The disk changes a file's mode in three places: a
// replacement takes its target's permissions, TAV.DAT is kept private (0600), and the
// read-only attribute is the owner's write bit. A FAT partition mounted on Linux has one set
// of permissions for all its files, fixed when it was mounted: the kernel's vfat refuses a
// mode it cannot hold with EPERM, a FUSE FAT driver has no mode change at all (ENOSYS), other
// drivers answer EOPNOTSUPP. There the change is no failure: the file keeps what the mount
// gives (the read-only attribute still rides on the write bits, which vfat maps to the FAT
// read-only bit), and the write goes on.
#include "host/disk/file_mode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/disk/host_entry_info.h"
#include "host/disk/host_errors.h"
#include "program/status_numbers.h"

namespace bv {

int ChangeMode(ModeSeam& seam, int fd, const std::string& hostPath, mode_t mode) {
  ++seam.count;
  int error = seam.hostErrno;
  if (error == 0) {
    const int changed = fd >= 0 ? fchmod(fd, mode) : chmod(hostPath.c_str(), mode);
    if (changed == 0) return 0;
    error = errno;
  }
  // The file system lacks the operation (ENOTSUP is EOPNOTSUPP on Linux).
  if (error == ENOSYS || error == EOPNOTSUPP) return 0;
  if (error == EPERM) {
    // Where a file system keeps modes, a file's owner may always change them; so EPERM on a
    // file of this process's own user means the mount fixes them. A FAT mount shows its files
    // as its mount owner's, who may be someone else.
    struct stat st;
    const int got = fd >= 0 ? fstat(fd, &st) : stat(hostPath.c_str(), &st);
    if ((got == 0 && st.st_uid == geteuid()) || KeepsDosAttributes(hostPath)) return 0;
  }
  return DosErrorOf(error, kAccessDenied);
}

}  // namespace bv
