// Staged replacements: every write that replaces a file's contents goes to a temporary file
// beside the target, which is synced and then renamed over it, so a failure or a kill never
// leaves a half-written file. Files that belong together are staged first and renamed back
// to back; a failed rename puts back what the renames before it replaced.
//
// Temporary files are named .bootvane-PID-N.tmp. They never outlive their process: a
// failure removes them at once, an exception unwinding past an uncommitted StagedFile
// removes them, the ending signals wait until none is left, and those that a killed process
// left behind are removed at the next start (RemoveStaleTemporaryFiles) and before the next
// process writes in their directory.
//
// Everything here works by name inside a directory opened beneath the target's drive
// (write_place.cpp): the temporary file, the renames, the roll-back and the sync.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/disk/dos_disk.h"
#include "host/disk/ending_signals.h"
#include "host/disk/text_lines.h"

namespace bv {

namespace {

constexpr size_t kCopyBuffer = 65536;
// A text rewrite reads and writes in pieces of this size.
constexpr size_t kRewriteBuffer = 1 << 17;
constexpr size_t kKernelCopyChunk = 1 << 20;

// ".bootvane-PID-N.tmp": the PID, or 0 when the name is not one of ours.
pid_t TemporaryFileOwner(const char* name) {
  static constexpr char kPrefix[] = ".bootvane-";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return 0;
  const char* p = name + sizeof kPrefix - 1;
  char* end = nullptr;
  long pid = std::strtol(p, &end, 10);
  if (end == p || *end != '-' || pid <= 0) return 0;
  p = end + 1;
  std::strtoul(p, &end, 10);
  if (end == p || std::strcmp(end, ".tmp") != 0) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

}  // namespace

StagedFile::~StagedFile() {
  if (disk_ != nullptr) disk_->Discard(this);
}

bool DosDisk::FailThisOperation(FileStep step, bool first) {
  return faults_->FailThis(step, first);
}

int DosDisk::CountedWrite(int fd, const uint8_t* data, size_t size, bool first) {
  if (FailThisOperation(FileStep::kWrite, first)) {
    // A full disk: part of the bytes get there, then the write fails.
    [[maybe_unused]] ssize_t ignored = write(fd, data, size / 2);
    return ENOSPC;
  }
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int DosDisk::CountedKernelCopy(int from, int to, bool* copied) {
  *copied = false;
  bool started = false;
  for (;;) {
    if (FailThisOperation(FileStep::kWrite, !started)) return ENOSPC;
    ssize_t done = copy_file_range(from, nullptr, to, nullptr, kKernelCopyChunk, 0);
    if (done < 0) {
      if (errno == EINTR) continue;
      // Nothing copied yet and the kernel cannot: the caller copies through its buffer.
      if (!started && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                       errno == EOPNOTSUPP || errno == EBADF || errno == EPERM)) {
        return 0;
      }
      return errno;
    }
    started = true;
    if (done == 0) break;
  }
  *copied = true;
  return 0;
}

int DosDisk::CountedSync(int fd) {
  if (FailThisOperation(FileStep::kSync)) return EIO;
  return fsync(fd) == 0 ? 0 : errno;
}

int DosDisk::CountedClose(int fd) {
  if (FailThisOperation(FileStep::kClose)) {
    close(fd);
    return EIO;
  }
  return close(fd) == 0 ? 0 : errno;
}

int DosDisk::CountedRename(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (FailThisOperation(FileStep::kRename)) return EIO;
  return renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : errno;
}

int DosDisk::CountedUnlink(int dirFd, const std::string& name) {
  if (FailThisOperation(FileStep::kDelete)) return EIO;
  return unlinkat(dirFd, name.c_str(), 0) == 0 ? 0 : errno;
}

int DosDisk::CountedDirectorySync(int dirFd) {
  if (FailThisOperation(FileStep::kDirectorySync)) return EIO;
  int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // a directory that cannot be read is synced by the file system alone
  // A file system that cannot sync a directory (some FUSE mounts) has nothing more to write.
  int error = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
  close(fd);
  return error;
}

std::string DosDisk::NewTemporaryName() {
  return ".bootvane-" + std::to_string(getpid()) + "-" + std::to_string(++tempCounter_) + ".tmp";
}

void DosDisk::RemoveStaleTemporaryFilesIn(int dirFd, const std::string& directory) {
  if (std::find(sweptDirectories_.begin(), sweptDirectories_.end(), directory) !=
      sweptDirectories_.end()) {
    return;
  }
  sweptDirectories_.push_back(directory);
  SweepTemporaryFiles(dirFd);
}

void DosDisk::SweepTemporaryFiles(int dirFd) {
  int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = fdopendir(listFd);
  if (dir == nullptr) {
    close(listFd);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* e = readdir(dir)) {
    pid_t owner = TemporaryFileOwner(e->d_name);
    // This process has staged nothing here yet, so a file of its own number is a former
    // process's that had the same number.
    if (owner != 0 && (owner == getpid() || ProcessGone(owner))) stale.push_back(e->d_name);
  }
  closedir(dir);
  for (const std::string& name : stale) {
    struct stat st;
    // Only plain files of ours: never a directory, never through a link.
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      unlinkat(dirFd, name.c_str(), 0);
    }
  }
}

void DosDisk::RemoveStaleTemporaryFiles(const std::string& dosDirectory) {
  Resolved r;
  if (ResolveForChange(dosDirectory, &r) != 0 || !r.exists || !r.isDirectory) return;
  if (r.image != nullptr) return;  // no temporary file is ever made on an image
  int dirFd = -1;
  if (r.components.empty()) {
    const int rootFd = DriveRootFd(r.drive);
    if (rootFd >= 0) dirFd = openat(rootFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  } else {
    // The directory itself as the place: its entry in its parent, then opened beneath.
    Place place;
    if (OpenPlace(r, true, &place) != 0) return;
    dirFd = openat(place.dirFd, place.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (dirFd < 0) return;
  SweepTemporaryFiles(dirFd);
  close(dirFd);
}

int DosDisk::WriteRewrittenText(const StageSource& source, int fd) {
  // Lines gather in one buffer that is written out whenever it is full; a line (at most 255
  // characters and CR LF) always fits behind what is held.
  std::vector<uint8_t> out(kRewriteBuffer + kTextLineLimit + 2);
  size_t held = 0;
  int error = 0;
  bool first = true;  // the first write of the staged file, for the fault seam
  auto write = [&](const uint8_t* data, size_t size) {
    if (error != 0) return;
    if (int e = CountedWrite(fd, data, size, first)) error = DosErrorOf(e, 101);
    first = false;
  };
  auto flush = [&] {
    if (error != 0 || held == 0) return;
    write(out.data(), held);
    held = 0;
  };
  auto append = [&](const char* data, size_t size) {
    if (held + size > out.size()) flush();
    if (size > out.size()) {
      write(reinterpret_cast<const uint8_t*>(data), size);
      return;
    }
    std::memcpy(out.data() + held, data, size);
    held += size;
  };
  auto put = [&](std::string_view line) {
    line = line.substr(0, kTextLineLimit);
    append(line.data(), line.size());
    append("\r\n", 2);
    if (held >= kRewriteBuffer) flush();
  };
  for (const std::string& line : *source.leading) put(line);
  // Kept lines that follow one another in the piece read, each with its CR LF, are copied as
  // one run of bytes: the rewrite costs about what a copy of the file costs.
  const char* run = nullptr;
  size_t runSize = 0;
  auto endRun = [&] {
    if (runSize > 0) append(run, runSize);
    runSize = 0;
  };
  const std::function<bool(std::string_view)>& keep = *source.keep;
  // The sink asks the splitter itself where the line lies (it is called only once the splitter
  // is made).
  TextLineSplitter splitter([&](std::string_view line) {
    if (!keep(line)) return;
    if (splitter.CrLfFollows()) {
      if (runSize > 0 && line.data() == run + runSize) {
        runSize += line.size() + 2;
      } else {
        endRun();
        run = line.data();
        runSize = line.size() + 2;
      }
      return;
    }
    endRun();
    put(line);
  });
  std::vector<uint8_t> in(kRewriteBuffer);
  while (error == 0 && !splitter.Ended()) {
    size_t got = 0;
    if (source.pull) {
      if ((error = source.pull(in.data(), in.size(), &got)) != 0) break;
    } else {
      ssize_t n = read(source.fd, in.data(), in.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        error = DosErrorOf(errno, 100);
        break;
      }
      got = static_cast<size_t>(n);
    }
    if (got == 0) break;
    splitter.Feed(in.data(), got);
    endRun();  // the piece's buffer is read into again
  }
  if (error == 0) splitter.Finish();
  endRun();
  flush();
  // An empty rewrite writes nothing, and is still the staged file that fails at its write.
  if (first) write(out.data(), 0);
  return error;
}

int DosDisk::Stage(const std::string& path, const StageSource& source, StagedFile* staged) {
  if (staged->disk_ != nullptr) Discard(staged);
  Resolved r;
  if (int error = ResolveForChange(path, &r)) return error;
  if (r.isNulDevice) {
    // Written to the null device: accepted, and nothing is put anywhere.
    staged->disk_ = this;
    staged->discardOnly_ = true;
    HoldEndingSignals();
    return 0;
  }
  if (!r.exists && !r.creatable) return 3;
  if (r.isDirectory) return 5;
  if (r.image != nullptr) return ImageStage(r, source, staged);
  bool ownerOnly = source.ownerOnly || HoldsPasswords(r.components);

  // A linked file is replaced where it lives, so the link keeps pointing at the new text; a
  // link that leads off the drive is refused.
  Place place;
  if (int error = OpenPlace(r, true, &place)) return error;
  const int dirFd = place.dirFd;
  struct stat old;
  bool replacing = false;
  if (fstatat(dirFd, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(old.st_mode)) return 5;
    // DOS refuses to write a read-only file; renaming over it would quietly succeed.
    if (!OwnerMayWrite(old) || faccessat(dirFd, place.name.c_str(), W_OK, 0) != 0) return 5;
    replacing = true;
  } else if (errno != ENOENT) {
    return DosErrorOf(errno, 5);
  }

  RemoveStaleTemporaryFilesIn(dirFd, place.directory);
  HoldEndingSignals();
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = NewTemporaryName();
    fd = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                ownerOnly ? 0600 : (source.executable ? 0755 : 0644));
    if (fd < 0 && errno != EEXIST) {
      int error = errno == ENOENT ? 3 : DosErrorOf(errno, 101);
      ReleaseEndingSignals();
      return error;
    }
  }
  if (fd < 0) {
    ReleaseEndingSignals();
    return 5;
  }

  auto fail = [&](int error) {
    if (fd >= 0) close(fd);
    unlinkat(dirFd, temp.c_str(), 0);
    ReleaseEndingSignals();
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
    if (ownerOnly) mode = 0600;
    if (int error = ChangeMode(fd, HostJoin(place.directory, temp), mode)) return fail(error);
  } else if (ownerOnly) {
    if (int error = ChangeMode(fd, HostJoin(place.directory, temp), 0600)) return fail(error);
  }

  if (source.bytes != nullptr) {
    // Counted even when there is nothing to write: the nth file staged fails at its first write.
    const std::vector<uint8_t>& bytes = *source.bytes;
    if (int e = CountedWrite(fd, bytes.data(), bytes.size(), true)) {
      return fail(DosErrorOf(e, 101));
    }
  } else if (source.keep != nullptr) {
    if (int e = WriteRewrittenText(source, fd)) return fail(e);
  } else if (source.fd >= 0) {
    // The kernel copies between the two files itself where it can, so no byte passes through
    // this process; where it cannot (another file system, an old kernel) the buffer does.
    bool copied = false;
    if (int e = CountedKernelCopy(source.fd, fd, &copied)) return fail(DosErrorOf(e, 101));
    uint8_t buffer[kCopyBuffer];
    while (!copied) {
      ssize_t got = read(source.fd, buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        return fail(DosErrorOf(errno, 100));
      }
      if (got == 0) break;
      if (int e = CountedWrite(fd, buffer, static_cast<size_t>(got), false)) {
        return fail(DosErrorOf(e, 101));
      }
    }
  } else if (source.pull) {
    // A file of an image drive, streamed through the buffer.
    uint8_t buffer[kCopyBuffer];
    bool first = true;
    for (;;) {
      size_t got = 0;
      if (int error = source.pull(buffer, sizeof buffer, &got)) return fail(error);
      if (got == 0 && !first) break;
      if (int e = CountedWrite(fd, buffer, got, first)) return fail(DosErrorOf(e, 101));
      first = false;
      if (got == 0) break;
    }
  }

  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_NOW;
  bool setTime = false;
  if (source.stamp != nullptr) {
    int64_t seconds = 0, nanoseconds = 0;
    if (!HostTimeOfStamp(*source.stamp, &seconds, &nanoseconds)) return fail(5);
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(nanoseconds);
    setTime = true;
  } else if (source.hasHostTime) {
    times[1] = source.hostTime;
    setTime = true;
  }
  if (setTime && futimens(fd, times) != 0) return fail(DosErrorOf(errno, 5));
  if (int e = CountedSync(fd)) return fail(DosErrorOf(e, 101));
  int closed = CountedClose(fd);
  fd = -1;
  if (closed != 0) return fail(DosErrorOf(closed, 101));

  staged->disk_ = this;
  staged->directoryFd_ = place.Release();
  staged->directory_ = place.directory;
  staged->temp_ = temp;
  staged->name_ = place.name;
  staged->targetExisted_ = replacing;
  staged->discardOnly_ = false;
  return 0;
}

void DosDisk::Discard(StagedFile* staged) {
  if (staged->disk_ == nullptr) return;
  if (staged->image_ != nullptr) return ImageDiscard(staged);
  if (!staged->discardOnly_) unlinkat(staged->directoryFd_, staged->temp_.c_str(), 0);
  if (staged->directoryFd_ >= 0) close(staged->directoryFd_);
  staged->directoryFd_ = -1;
  staged->disk_ = nullptr;
  staged->temp_.clear();
  ReleaseEndingSignals();
}

int DosDisk::StageReplace(const std::string& path, const std::vector<uint8_t>& bytes,
                          const DosStamp* stamp, bool ownerOnly, StagedFile* staged) {
  Note(Operation::kWrite, path);
  StageSource source;
  source.bytes = &bytes;
  source.stamp = stamp;
  source.ownerOnly = ownerOnly;
  return Stage(path, source, staged);
}

int DosDisk::StageCopy(const std::string& sourcePath, const std::string& target,
                       StagedFile* staged) {
  Note(Operation::kRead, sourcePath);
  Resolved r;
  if (int error = Resolve(sourcePath, &r)) return error;
  if (!r.exists) return 2;
  if (r.isDirectory) return 5;
  static const std::vector<uint8_t> kNothing;
  StageSource source;
  if (r.isNulDevice) {
    source.bytes = &kNothing;
    return Stage(target, source, staged);
  }
  if (r.image != nullptr) {
    // A file of an image drive: streamed from its clusters, with its own stamp.
    const DosStamp stamp = StampOfFat(r.imageEntry.Stamp());
    uint64_t offset = 0;
    source.pull = [&](uint8_t* buffer, size_t size, size_t* got) {
      int error = ImageRead(r, offset, buffer, size, got);
      offset += *got;
      return error;
    };
    source.stamp = &stamp;
    Note(Operation::kWrite, target);
    return Stage(target, source, staged);
  }
  int fd = open(r.hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 2 : DosErrorOf(errno, 100);
  struct stat st;
  // A pipe, a device or a socket is no file to copy: a fifo would block, /dev/zero never end.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return 5;
  }
  source.fd = fd;
  source.hasHostTime = true;
  source.hostTime = st.st_mtim;
  source.executable = (st.st_mode & 0111) != 0;
  Note(Operation::kWrite, target);
  int result = Stage(target, source, staged);
  close(fd);
  return result;
}

int DosDisk::StageTextRewrite(const std::string& sourcePath, const std::string& target,
                              const std::vector<std::string>& leading,
                              const std::function<bool(std::string_view)>& keep,
                              StagedFile* staged) {
  int fd = -1;
  Resolved onImage;
  if (int error = OpenForReading(sourcePath, &fd, &onImage)) return error;
  if (onImage.image != nullptr) {
    // A file of an image drive, pulled from its clusters through the filter.
    uint64_t offset = 0;
    StageSource source;
    source.pull = [&](uint8_t* buffer, size_t size, size_t* got) {
      int error = ImageRead(onImage, offset, buffer, size, got);
      offset += *got;
      return error;
    };
    source.leading = &leading;
    source.keep = &keep;
    Note(Operation::kWrite, target);
    return Stage(target, source, staged);
  }
  if (fd < 0) {
    // The null device: the leading lines alone.
    std::vector<uint8_t> bytes;
    for (const std::string& line : leading) {
      bytes.insert(bytes.end(), line.begin(), line.end());
      bytes.push_back('\r');
      bytes.push_back('\n');
    }
    Note(Operation::kWrite, target);
    return StageReplace(target, bytes, nullptr, false, staged);
  }
  StageSource source;
  source.fd = fd;
  source.leading = &leading;
  source.keep = &keep;
  Note(Operation::kWrite, target);
  int result = Stage(target, source, staged);
  close(fd);
  return result;
}

int DosDisk::KeepCopyOf(int dirFd, const std::string& name, std::string* kept) {
  int in = openat(dirFd, name.c_str(), O_RDONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return DosErrorOf(errno, 5);
  struct stat st;
  if (fstat(in, &st) != 0) {
    close(in);
    return 5;
  }
  *kept = NewTemporaryName();
  int out = openat(dirFd, kept->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   st.st_mode & 07777);
  int error = out < 0 ? DosErrorOf(errno, 101) : 0;
  uint8_t buffer[kCopyBuffer];
  while (error == 0) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = DosErrorOf(errno, 100);
    if (got <= 0) break;
    for (ssize_t done = 0; done < got && error == 0;) {
      ssize_t written = write(out, buffer + done, static_cast<size_t>(got - done));
      if (written < 0 && errno != EINTR) error = DosErrorOf(errno, 101);
      if (written > 0) done += written;
    }
  }
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (error == 0 && (futimens(out, times) != 0 || fsync(out) != 0)) error = 101;
  if (out >= 0 && close(out) != 0 && error == 0) error = 101;
  close(in);
  if (error != 0) {
    if (out >= 0) unlinkat(dirFd, kept->c_str(), 0);
    kept->clear();
  }
  return error;
}

int DosDisk::Commit(const std::vector<StagedFile*>& files) {
  std::vector<StagedFile*> pending, onImage;
  for (StagedFile* f : files) {
    if (f == nullptr || f->disk_ != this) continue;
    (f->image_ != nullptr ? onImage : pending).push_back(f);
  }
  // Files that belong together lie on one drive; files of an image drive switch together.
  if (!onImage.empty()) {
    if (int error = ImageCommit(onImage)) {
      for (StagedFile* f : pending) Discard(f);
      return error;
    }
    if (pending.empty()) return 0;
  }
  // What the renames replace, kept until every rename is done: for each target but the last
  // that exists, a second name of the former file (or a copy where the file system has no
  // links, as FAT has none).
  std::vector<std::string> keptFormer(pending.size());
  auto removeKept = [&] {
    for (size_t i = 0; i < pending.size(); ++i) {
      if (!keptFormer[i].empty()) unlinkat(pending[i]->directoryFd_, keptFormer[i].c_str(), 0);
    }
  };
  auto discardAll = [&] {
    removeKept();
    for (StagedFile* f : pending) Discard(f);
  };
  for (size_t i = 0; i + 1 < pending.size(); ++i) {
    StagedFile* f = pending[i];
    if (f->discardOnly_ || !f->targetExisted_) continue;
    std::string kept = NewTemporaryName();
    if (linkat(f->directoryFd_, f->name_.c_str(), f->directoryFd_, kept.c_str(), 0) != 0) {
      if (int error = KeepCopyOf(f->directoryFd_, f->name_, &kept)) {
        discardAll();
        return error;
      }
    }
    keptFormer[i] = kept;
  }

  std::vector<bool> renamed(pending.size(), false);
  for (size_t i = 0; i < pending.size(); ++i) {
    StagedFile* f = pending[i];
    if (f->discardOnly_) continue;
    if (int e = CountedRename(f->directoryFd_, f->temp_, f->directoryFd_, f->name_)) {
      Note(Operation::kWrite, ToDosPath(HostJoin(f->directory_, f->name_)));
      // Back to the former files, last replaced first.
      for (size_t j = i; j-- > 0;) {
        if (!renamed[j]) continue;
        StagedFile* done = pending[j];
        if (done->targetExisted_) {
          if (renameat(done->directoryFd_, keptFormer[j].c_str(), done->directoryFd_,
                       done->name_.c_str()) == 0) {
            keptFormer[j].clear();
          }
        } else {
          unlinkat(done->directoryFd_, done->name_.c_str(), 0);
        }
      }
      discardAll();
      return DosErrorOf(e, 101);
    }
    renamed[i] = true;
    f->discardOnly_ = true;  // its temporary file is the target now
  }
  removeKept();

  // The renames themselves reach the disk with their directories, once every rename is done.
  // The new files are in place by then and the program goes on with them: a directory that
  // cannot be synced puts nothing back (nothing could be), and callers that undo their other
  // steps on a failure must not undo this one.
  std::vector<std::string> synced;
  for (StagedFile* f : pending) {
    if (f->directoryFd_ < 0) continue;  // written to the null device: no directory changed
    if (std::find(synced.begin(), synced.end(), f->directory_) != synced.end()) continue;
    synced.push_back(f->directory_);
    [[maybe_unused]] int ignored = CountedDirectorySync(f->directoryFd_);
  }
  for (StagedFile* f : pending) Discard(f);
  return 0;
}

}  // namespace bv
