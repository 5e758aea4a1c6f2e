// Staged replacements on a host directory: every write that replaces a file's contents goes to
// a temporary file beside the target, which is synced and then renamed over it, so a failure
// or a kill never leaves a half-written file. Files that belong together are staged first and
// renamed back to back; a failed rename puts back what the renames before it replaced.
//
// Everything here works by name inside a directory opened beneath the target's drive
// (write_place.h): the temporary file, the renames, the roll-back and the sync.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/disk/counted_calls.h"
#include "host/disk/file_mode.h"
#include "host/disk/host_directory_drive.h"
#include "host/disk/host_errors.h"
#include "host/disk/host_path.h"
#include "host/disk/text_rewrite.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

constexpr size_t kCopyBuffer = 65536;

bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

}  // namespace

int HostDirectoryDrive::Stage(const ResolvedPath& r, const StageSource& source,
                              std::unique_ptr<StagedContents>* staged) {
  FaultSeam& seam = *context_.faults;
  // A linked file is replaced where it lives, so the link keeps pointing at the new text; a
  // link that leads off the drive is refused.
  Place place;
  if (int error = OpenPlaceOf(r, true, &place)) return error;
  const int dirFd = place.dirFd;
  struct stat old;
  bool replacing = false;
  if (fstatat(dirFd, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(old.st_mode)) return kAccessDenied;
    // DOS refuses to write a read-only file; renaming over it would quietly succeed.
    if (!OwnerMayWrite(old) || faccessat(dirFd, place.name.c_str(), W_OK, 0) != 0) {
      return kAccessDenied;
    }
    replacing = true;
  } else if (errno != ENOENT) {
    return DosErrorOf(errno, kAccessDenied);
  }

  common_->temporaries.RemoveStaleOnce(dirFd, place.directory);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = common_->temporaries.NewName();
    fd = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                source.ownerOnly ? 0600 : (source.executable ? 0755 : 0644));
    if (fd < 0 && errno != EEXIST)
      return errno == ENOENT ? kPathNotFound : DosErrorOf(errno, kDiskWriteError);
  }
  if (fd < 0) return kAccessDenied;

  auto fail = [&](int error) {
    if (fd >= 0) close(fd);
    unlinkat(dirFd, temp.c_str(), 0);
    return error;
  };

  if (replacing) {
    // The replacement is the same file to its owner: same permissions, same owner and group
    // where the host allows it.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      [[maybe_unused]] int ignored = fchown(fd, old.st_uid, old.st_gid);
    }
    mode_t mode = old.st_mode & 07777;
    if (source.executable) mode |= (mode & 0444) >> 2;
    if (source.ownerOnly) mode = 0600;
    if (int error = ChangeMode(context_.modes, fd, HostJoin(place.directory, temp), mode)) {
      return fail(error);
    }
  } else if (source.ownerOnly) {
    if (int error = ChangeMode(context_.modes, fd, HostJoin(place.directory, temp), 0600)) {
      return fail(error);
    }
  }

  if (source.bytes != nullptr) {
    // Counted even when there is nothing to write: the nth file staged fails at its first write.
    const std::vector<uint8_t>& bytes = *source.bytes;
    if (int e = CountedWrite(seam, fd, bytes.data(), bytes.size(), true)) {
      return fail(DosErrorOf(e, kDiskWriteError));
    }
  } else if (source.keep != nullptr) {
    if (int e = WriteRewrittenText(seam, *source.file, *source.leading, *source.keep, fd)) {
      return fail(e);
    }
  } else if (source.file->HostDescriptor() >= 0) {
    // The kernel copies between the two files itself where it can, so no byte passes through
    // this process; where it cannot (another file system, an old kernel) the buffer does.
    bool copied = false;
    if (int e = CountedKernelCopy(seam, source.file->HostDescriptor(), fd, &copied)) {
      return fail(DosErrorOf(e, kDiskWriteError));
    }
    uint8_t buffer[kCopyBuffer];
    while (!copied) {
      size_t got = 0;
      if (int error = source.file->Read(buffer, sizeof buffer, &got)) return fail(error);
      if (got == 0) break;
      if (int e = CountedWrite(seam, fd, buffer, got, false)) {
        return fail(DosErrorOf(e, kDiskWriteError));
      }
    }
  } else {
    // A file of another kind of drive, streamed through the buffer.
    uint8_t buffer[kCopyBuffer];
    bool first = true;
    for (;;) {
      size_t got = 0;
      if (int error = source.file->Read(buffer, sizeof buffer, &got)) return fail(error);
      if (got == 0 && !first) break;
      if (int e = CountedWrite(seam, fd, buffer, got, first)) {
        return fail(DosErrorOf(e, kDiskWriteError));
      }
      first = false;
      if (got == 0) break;
    }
  }

  if (source.stamp != nullptr) {
    int64_t seconds = 0, nanoseconds = 0;
    if (!HostTimeOfStamp(*source.stamp, &seconds, &nanoseconds)) return fail(kAccessDenied);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(nanoseconds);
    if (futimens(fd, times) != 0) return fail(DosErrorOf(errno, kAccessDenied));
  }
  if (int e = CountedSync(seam, fd)) return fail(DosErrorOf(e, kDiskWriteError));
  int closed = CountedClose(seam, fd);
  fd = -1;
  if (closed != 0) return fail(DosErrorOf(closed, kDiskWriteError));

  auto file = std::make_unique<HostStaged>();
  file->directoryFd = place.Release();
  file->directory = place.directory;
  file->temp = temp;
  file->name = place.name;
  file->targetExisted = replacing;
  *staged = std::move(file);
  return 0;
}

void HostDirectoryDrive::Discard(StagedContents* staged) {
  auto* file = static_cast<HostStaged*>(staged);
  if (!file->renamed) unlinkat(file->directoryFd, file->temp.c_str(), 0);
}

int HostDirectoryDrive::KeepCopyOf(int dirFd, const std::string& name, std::string* kept) {
  int in = openat(dirFd, name.c_str(), O_RDONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return DosErrorOf(errno, kAccessDenied);
  struct stat st;
  if (fstat(in, &st) != 0) {
    close(in);
    return kAccessDenied;
  }
  *kept = common_->temporaries.NewName();
  int out = openat(dirFd, kept->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   st.st_mode & 07777);
  int error = out < 0 ? DosErrorOf(errno, kDiskWriteError) : 0;
  uint8_t buffer[kCopyBuffer];
  while (error == 0) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = DosErrorOf(errno, kDiskReadError);
    if (got <= 0) break;
    for (ssize_t done = 0; done < got && error == 0;) {
      ssize_t written = write(out, buffer + done, static_cast<size_t>(got - done));
      if (written < 0 && errno != EINTR) error = DosErrorOf(errno, kDiskWriteError);
      if (written > 0) done += written;
    }
  }
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (error == 0 && (futimens(out, times) != 0 || fsync(out) != 0)) error = kDiskWriteError;
  if (out >= 0 && close(out) != 0 && error == 0) error = kDiskWriteError;
  close(in);
  if (error != 0) {
    if (out >= 0) unlinkat(dirFd, kept->c_str(), 0);
    kept->clear();
  }
  return error;
}

int HostDirectoryDrive::Commit(const std::vector<StagedContents*>& files,
                               std::string* failedHostPath) {
  std::vector<HostStaged*> pending;
  for (StagedContents* f : files) pending.push_back(static_cast<HostStaged*>(f));
  const int error = RenameAll(pending, failedHostPath);
  // Done or failed: a temporary file not renamed goes.
  for (HostStaged* f : pending) Discard(f);
  return error;
}

int HostDirectoryDrive::RenameAll(const std::vector<HostStaged*>& pending,
                                  std::string* failedHostPath) {
  FaultSeam& seam = *context_.faults;
  // What the renames replace, kept until every rename is done: for each target but the last
  // that exists, a second name of the former file (or a copy where the file system has no
  // links, as FAT has none).
  std::vector<std::string> keptFormer(pending.size());
  // Removes them all; the host path of the first that stays, with its errno, so that a
  // temporary file left behind is never a success.
  auto removeKept = [&](std::string* stayed) {
    int first = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
      if (keptFormer[i].empty()) continue;
      if (unlinkat(pending[i]->directoryFd, keptFormer[i].c_str(), 0) != 0 && errno != ENOENT &&
          first == 0) {
        first = errno;
        *stayed = HostJoin(pending[i]->directory, keptFormer[i]);
      }
    }
    return first;
  };
  std::string ignoredPath;
  for (size_t i = 0; i + 1 < pending.size(); ++i) {
    HostStaged* f = pending[i];
    if (!f->targetExisted) continue;
    std::string kept = common_->temporaries.NewName();
    if (linkat(f->directoryFd, f->name.c_str(), f->directoryFd, kept.c_str(), 0) != 0) {
      if (int error = KeepCopyOf(f->directoryFd, f->name, &kept)) {
        removeKept(&ignoredPath);
        return error;
      }
    }
    keptFormer[i] = kept;
  }

  for (size_t i = 0; i < pending.size(); ++i) {
    HostStaged* f = pending[i];
    if (int e = CountedRename(seam, f->directoryFd, f->temp, f->directoryFd, f->name)) {
      *failedHostPath = HostJoin(f->directory, f->name);
      // Back to the former files, last replaced first.
      for (size_t j = i; j-- > 0;) {
        HostStaged* done = pending[j];
        if (done->targetExisted) {
          if (renameat(done->directoryFd, keptFormer[j].c_str(), done->directoryFd,
                       done->name.c_str()) == 0) {
            keptFormer[j].clear();
          }
        } else {
          unlinkat(done->directoryFd, done->name.c_str(), 0);
        }
      }
      removeKept(&ignoredPath);
      return DosErrorOf(e, kDiskWriteError);
    }
    f->renamed = true;  // its temporary file is the target now
  }
  // The new files are in place; a former file that cannot be removed is reported once the
  // directories are synced (the switch is done, and is not undone).
  const int notRemoved = removeKept(failedHostPath);

  // The renames themselves reach the disk with their directories, once every rename is done.
  // The new files are in place by then and the program goes on with them: a directory that
  // cannot be synced puts nothing back (nothing could be), and callers that undo their other
  // steps on a failure must not undo this one.
  std::vector<std::string> synced;
  for (HostStaged* f : pending) {
    if (std::find(synced.begin(), synced.end(), f->directory) != synced.end()) continue;
    synced.push_back(f->directory);
    [[maybe_unused]] int ignored = CountedDirectorySync(seam, f->directoryFd);
  }
  return notRemoved == 0 ? 0 : DosErrorOf(notRemoved, kAccessDenied);
}

}  // namespace bv
