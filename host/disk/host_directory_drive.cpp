// The host directory drive: paths resolved against the host's names, files looked at and
// changed through the host's system calls. Every change is made by name inside a directory
// opened beneath the drive's root (write_place.h); reads follow links anywhere.
#include "host/disk/host_directory_drive.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "host/disk/counted_calls.h"
#include "host/disk/dos_attributes.h"
#include "host/disk/dos_name_rules.h"
#include "host/disk/file_mode.h"
#include "host/disk/host_entry_info.h"
#include "host/disk/host_errors.h"
#include "host/disk/host_file_reader.h"
#include "host/disk/host_kept_file.h"
#include "host/disk/host_path.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

}  // namespace

HostStaged::~HostStaged() {
  if (directoryFd >= 0) close(directoryFd);
}

HostDirectoryDrive::HostDirectoryDrive(const std::string& hostRoot, bool openNow,
                                       DriveContext& context,
                                       std::shared_ptr<HostDirectoryCommon> common)
    : context_(context), common_(std::move(common)) {
  root_.hostRoot = hostRoot;
  root_.seam = &context_.places;
  // Held open from now on: what the drive is changes no more, whatever happens to the path
  // it was named by.
  if (openNow) root_.Fd();
}

const std::string& HostDirectoryDrive::HostPathOf(const ResolvedPath& r) {
  static const std::string kNullDevice = "/dev/null";
  if (r.isNulDevice) return kNullDevice;
  return static_cast<const HostLocation&>(*r.location).hostPath;
}

int HostDirectoryDrive::StatHost(const std::string& path, bool follow, struct stat* st) const {
  return common_->lookup.Stats().Stat(context_, path, follow, st);
}

bool HostDirectoryDrive::Present() const {
  struct stat st;
  return StatHost(root_.Path(), true, &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostDirectoryDrive::HostRoots(std::vector<std::string>* roots) const {
  // The drive's own directory is resolved once, which also tells that it exists: every PATH
  // directory is located in turn.
  if (!root_.realRootKnown) {
    if (!Present()) return false;
    root_.realRootKnown = RealPathOf(root_.hostRoot, &root_.realRoot);
    if (!root_.realRootKnown) return false;
  }
  roots->assign({root_.hostRoot});
  if (root_.realRoot != root_.hostRoot) roots->push_back(root_.realRoot);
  return true;
}

int HostDirectoryDrive::HostPath(const ResolvedPath& r, std::string* hostPath) const {
  *hostPath = HostPathOf(r);
  return 0;
}

int HostDirectoryDrive::Resolve(const std::vector<std::string>& parts, ResolvedPath* out) const {
  // The drive exists while its host directory does; its stat starts the walk.
  std::string host = root_.Path();
  struct stat hostStat;
  if (int error = StatHost(host, true, &hostStat)) {
    // A host directory that is not there (any more) is a drive of no paths; one the host cannot
    // look at answers its error.
    return error == ENOENT || error == ENOTDIR ? kPathNotFound : DosErrorOf(error, kDiskReadError);
  }
  if (!S_ISDIR(hostStat.st_mode)) return kPathNotFound;
  auto location = std::make_unique<HostLocation>();
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    struct stat matchStat;
    std::string match;
    if (int error =
            common_->lookup.Match(context_, host, parts[i], !last, &hostStat, &matchStat, &match)) {
      return error;
    }
    if (match.empty()) {
      if (!last) return kPathNotFound;
      const std::string spelled = WithoutFinalPoint(parts[i]);
      out->creatable = CreatableName(spelled);
      location->hostPath = HostJoin(host, spelled);
      out->components.push_back(spelled);
      out->location = std::move(location);
      return 0;
    }
    host = HostJoin(host, match);
    out->components.push_back(match);
    hostStat = matchStat;
  }
  location->hostPath = host;
  location->statKnown = !S_ISLNK(hostStat.st_mode);
  location->st = hostStat;
  out->location = std::move(location);
  out->exists = true;
  out->isDirectory = S_ISDIR(hostStat.st_mode);
  return 0;
}

// The stat of a resolved path: the resolution's own when it took one, else a new one.
int HostDirectoryDrive::StatOf(const ResolvedPath& r, struct stat* st) {
  if (!r.isNulDevice) {
    const auto& location = static_cast<const HostLocation&>(*r.location);
    if (location.statKnown) {
      *st = location.st;
      return 0;
    }
  }
  return stat(HostPathOf(r).c_str(), st) == 0 ? 0 : errno;
}

bool HostDirectoryDrive::IsFile(const ResolvedPath& r) const {
  struct stat st;
  return StatOf(r, &st) == 0 && S_ISREG(st.st_mode);
}

bool HostDirectoryDrive::FileExistsAsSpelled(const ResolvedPath& directory,
                                             const std::string& name) const {
  struct stat st;
  return StatHost(HostJoin(HostPathOf(directory), name), true, &st) == 0 && S_ISREG(st.st_mode);
}

int HostDirectoryDrive::OpenForReading(const ResolvedPath& r,
                                       std::unique_ptr<FileReader>* reader) const {
  return HostFileReader::Open(context_.faults.get(), HostPathOf(r), reader);
}

int HostDirectoryDrive::FileSize(const ResolvedPath& r, uint32_t* size) const {
  struct stat st;
  if (int e = StatOf(r, &st)) return DosErrorOf(e, kDiskReadError);
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  const uint64_t bytes = static_cast<uint64_t>(st.st_size);
  *size = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
  return 0;
}

int HostDirectoryDrive::GetStamp(const ResolvedPath& r, DosStamp* stamp) const {
  struct stat st;
  if (int e = StatOf(r, &st)) return DosErrorOf(e, kAccessDenied);
  *stamp = StampFromHostTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return 0;
}

int HostDirectoryDrive::LookAt(const ResolvedPath& r, FindEntry* entry) const {
  const std::string& hostPath = HostPathOf(r);
  if (!r.isNulDevice && static_cast<const HostLocation&>(*r.location).statKnown) {
    const struct stat& st = static_cast<const HostLocation&>(*r.location).st;
    return HostEntryInfoOfStat(
        hostPath, st, common_->lookup.Stats().KeepsDosAttributes(context_, hostPath, st), entry);
  }
  return HostEntryInfo(hostPath, KeepsDosAttributes(hostPath), entry);
}

int HostDirectoryDrive::KeepOpen(const ResolvedPath& r, uint64_t epoch,
                                 std::unique_ptr<KeptHandle>* handle) const {
  return HostKeptFile::Open(context_.faults.get(), HostPathOf(r), epoch, handle);
}

int HostDirectoryDrive::FreeSpace(uint64_t* bytes) const {
  struct statvfs fs;
  if (statvfs(root_.Path().c_str(), &fs) != 0) return DosErrorOf(errno, kAccessDenied);
  const uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  const uint64_t blocks = fs.f_bavail;
  *bytes = unit != 0 && blocks > UINT64_MAX / unit ? UINT64_MAX : blocks * unit;
  return 0;
}

int HostDirectoryDrive::OpenPlaceOf(const ResolvedPath& r, bool throughLastLink, Place* place) {
  if (r.components.empty()) return kAccessDenied;  // the root itself is no entry to change
  return OpenPlace(root_, HostPathOf(r), r.components.back(), throughLastLink, place);
}

int HostDirectoryDrive::OpenDirectoryOf(const ResolvedPath& r) {
  if (r.components.empty()) {
    const int rootFd = root_.Fd();
    return rootFd < 0 ? -1 : openat(rootFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  // The directory itself as the place: its entry in its parent, then opened beneath.
  Place place;
  if (OpenPlaceOf(r, true, &place) != 0) return -1;
  return openat(place.dirFd, place.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int HostDirectoryDrive::MakeDirectory(const ResolvedPath& r) {
  Place place;
  if (int error = OpenPlaceOf(r, false, &place)) return error;
  if (mkdirat(place.dirFd, place.name.c_str(), 0755) != 0) {
    return errno == ENOENT ? kPathNotFound : DosErrorOf(errno, kAccessDenied);
  }
  // 0755 whatever the umask: a directory others may write is one they can plant links in. A
  // FAT mount keeps no permissions of its own and may refuse the change.
  [[maybe_unused]] int ignored = ChangeModeAt(context_.modes, place, 0755);
  return 0;
}

int HostDirectoryDrive::Delete(const ResolvedPath& r) {
  // A link goes itself; what it names stays where it is.
  Place place;
  if (int error = OpenPlaceOf(r, false, &place)) return error;
  struct stat st;
  // DOS does not delete a read-only file.
  if (fstatat(place.dirFd, place.name.c_str(), &st, 0) == 0 && !OwnerMayWrite(st)) {
    return kAccessDenied;
  }
  if (int e = CountedUnlink(*context_.faults, place.dirFd, place.name)) {
    return DosErrorOf(e, kAccessDenied);
  }
  return 0;
}

int HostDirectoryDrive::Rename(const ResolvedPath& source, const ResolvedPath& target,
                               const std::string& spelled, bool ownerOnly) {
  const std::string& sourcePath = HostPathOf(source);
  std::string targetPath = HostPathOf(target);
  if (target.components.empty()) return kAccessDenied;  // the root itself is no entry
  std::string targetName = target.components.back();
  if (target.exists) {
    // Only the same file under another spelling may stand there (a change of case).
    struct stat a, b;
    if (lstat(sourcePath.c_str(), &a) != 0 || lstat(targetPath.c_str(), &b) != 0 ||
        a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
      return kAccessDenied;
    }
    // The spelling asked for, not the one found.
    if (spelled.empty()) return kAccessDenied;
    targetPath = HostJoin(HostDirectoryOf(targetPath), spelled);
    targetName = spelled;
    if (sourcePath == targetPath) return 0;
  }
  Place sourcePlace, targetPlace;
  if (int error = OpenPlaceOf(source, false, &sourcePlace)) return error;
  if (int error = OpenPlace(root_, targetPath, targetName, false, &targetPlace)) return error;
  // The list file is private before it is under its name.
  if (ownerOnly) {
    Place file;
    if (int error = OpenPlaceOf(source, true, &file)) return error;
    if (int error = ChangeModeAt(context_.modes, file, 0600)) return error;
  }
  if (int e = CountedRename(*context_.faults, sourcePlace.dirFd, sourcePlace.name,
                            targetPlace.dirFd, targetPlace.name)) {
    return DosErrorOf(e, kAccessDenied);
  }
  return 0;
}

int HostDirectoryDrive::SetStamp(const ResolvedPath& r, const DosStamp& stamp) {
  int64_t seconds = 0, nanoseconds = 0;
  if (!HostTimeOfStamp(stamp, &seconds, &nanoseconds)) return kAccessDenied;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(nanoseconds);
  Place place;
  if (int error = OpenPlaceOf(r, true, &place)) return error;
  if (utimensat(place.dirFd, place.name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    return DosErrorOf(errno, kAccessDenied);
  }
  return 0;
}

// Read-only alone or archive alone. On a FAT file system the attribute byte becomes exactly
// that value, so hidden and system go as on DOS; there the ioctl decides, because a vfat
// mount may refuse chmod to anyone but the owner it was mounted for. Where the mount fixes the
// modes and nothing else carries the attribute, the file keeps what the mount gives.
int HostDirectoryDrive::SetAttributesAlone(const ResolvedPath& r, bool readOnly) {
  Place place;
  if (int error = OpenPlaceOf(r, true, &place)) return error;
  struct stat st;
  if (fstatat(place.dirFd, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return DosErrorOf(errno, kAccessDenied);
  }
  mode_t mode = readOnly ? (st.st_mode & 07555) : ((st.st_mode & 07777) | S_IWUSR);
  const int modeError = ChangeModeAt(context_.modes, place, mode);
  const std::string& hostPath = HostPathOf(r);
  if (KeepsDosAttributes(hostPath)) {
    uint32_t fat = 0;
    if (ReadFatAttributes(hostPath, &fat) &&
        WriteFatAttributes(place.dirFd, place.name,
                           (fat & ATTR_DIR) | (readOnly ? ATTR_RO : ATTR_ARCH))) {
      return 0;
    }
  }
  return modeError;
}

int HostDirectoryDrive::LockForRun(const ResolvedPath& directory, LockHolder* holder) {
  int fd = -1;
  if (directory.components.empty()) {
    const int rootFd = root_.Fd();
    if (rootFd >= 0) fd = openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    fd = open(HostPathOf(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) return DosErrorOf(errno, kPathNotFound);
  return common_->locks.Lock(fd, holder);
}

bool HostDirectoryDrive::RemoveStaleTemporaryFiles(const ResolvedPath& directory) {
  TemporaryFiles& temporaries = common_->temporaries;
  struct stat st;
  const bool known = StatOf(directory, &st) == 0;
  if (known) {
    // The names the lookup read there in this epoch show whether there is anything to sweep.
    if (const std::vector<std::string>* names = common_->lookup.KeptNames(context_, st)) {
      if (std::none_of(names->begin(), names->end(), [](const std::string& name) {
            return TemporaryFiles::TemporaryName(name.c_str());
          })) {
        temporaries.NoteSwept(st);
        return false;
      }
    }
  }
  const int dirFd = OpenDirectoryOf(directory);
  if (dirFd < 0) return false;
  const size_t removed = TemporaryFiles::RemoveStale(dirFd);
  close(dirFd);
  // Swept for the run: the first file staged there later need not sweep it again.
  if (known) temporaries.NoteSwept(st);
  return removed > 0;
}

}  // namespace bv
