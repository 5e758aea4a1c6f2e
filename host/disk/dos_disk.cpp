// Whole files, text lines and record files of the DOS machine, and the other file and
// directory operations that change the disk. Every answer is a DOS error number.
#include "host/disk/dos_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/disk/dos_case.h"
#include "host/disk/text_lines.h"

namespace bv {

namespace {

bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

// Text files are read in pieces of this size, whatever their length.
constexpr size_t kTextReadBuffer = 1 << 17;

// Opens a regular file for reading. A pipe, a device or a socket is refused before it is
// read: a fifo would block the program and /dev/zero would never end. 0 or a DOS error.
int OpenRegularForReading(const std::string& hostPath, int* fd) {
  *fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) return errno == ENOENT ? 2 : -errno;
  struct stat st;
  if (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(*fd);
    *fd = -1;
    return 5;
  }
  return 0;
}

}  // namespace

// The configuration list TAV.DAT holds the entries' passwords as text (its format says so):
// whichever operation writes it, it is readable and writable by its owner alone. So is
// DAT.TMP, the name the installer gives the old list while it converts it.
bool DosDisk::HoldsPasswords(const std::vector<std::string>& components) {
  if (components.empty()) return false;
  const std::string name = DosUpper(components.back());
  return name == "TAV.DAT" || name == "DAT.TMP";
}

int DosDisk::DosErrorOf(int hostErrno, int fallback) {
  switch (hostErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY:
      return 5;
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case ENOMEM:
      return 8;
    case EXDEV:
      return 17;
    // What the file system cannot do at all is a function the DOS machine lacks, not a refusal:
    // a mounted FAT file system served through FUSE answers ENOSYS.
    case ENOSYS:
    case EOPNOTSUPP:
      return 1;
    default:
      return fallback;
  }
}

int DosDisk::OpenForReading(const std::string& path, int* fd, Resolved* onImage) const {
  Note(Operation::kRead, path);
  *fd = -1;
  Resolved r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice) return 0;
  if (!r.exists) return 2;
  if (r.isDirectory) return 5;
  if (r.image != nullptr) {
    if (onImage == nullptr) return 5;
    *onImage = r;
    return 0;
  }
  if (int error = OpenRegularForReading(r.hostPath, fd)) {
    return error < 0 ? DosErrorOf(-error, 100) : error;
  }
  return 0;
}

int DosDisk::ReadFile(const std::string& path, std::vector<uint8_t>* bytes) const {
  bytes->clear();
  int fd = -1;
  Resolved onImage;
  if (int error = OpenForReading(path, &fd, &onImage)) return error;
  if (onImage.image != nullptr) return ImageReadAll(onImage, bytes);
  if (fd < 0) return 0;  // the null device reads as empty
  uint8_t buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = DosErrorOf(errno, 100);
      close(fd);
      bytes->clear();
      return error;
    }
    if (got == 0) break;
    bytes->insert(bytes->end(), buffer, buffer + got);
  }
  close(fd);
  return 0;
}

int DosDisk::ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes,
                         const DosStamp* stamp, bool ownerOnly) {
  StagedFile staged;
  if (int error = StageReplace(path, bytes, stamp, ownerOnly, &staged)) return error;
  return Commit({&staged});
}

int DosDisk::CopyFile(const std::string& source, const std::string& target) {
  StagedFile staged;
  if (int error = StageCopy(source, target, &staged)) return error;
  return Commit({&staged});
}

int DosDisk::ScanTextFile(const std::string& path, TextLineSplitter& splitter,
                          const std::function<bool()>& enough) const {
  int fd = -1;
  Resolved onImage;
  if (int error = OpenForReading(path, &fd, &onImage)) return error;
  std::vector<uint8_t> buffer(kTextReadBuffer);
  if (onImage.image != nullptr) {
    // A file of an image drive: its clusters, piece by piece.
    int error = 0;
    for (uint64_t offset = 0; !splitter.Ended() && !(enough && enough());) {
      size_t got = 0;
      if ((error = ImageRead(onImage, offset, buffer.data(), buffer.size(), &got)) != 0) break;
      if (got == 0) break;
      offset += got;
      splitter.Feed(buffer.data(), got);
    }
    if (error == 0) splitter.Finish();
    return error;
  }
  if (fd < 0) return 0;  // the null device reads as empty
  int error = 0;
  while (!splitter.Ended() && !(enough && enough())) {
    ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      error = DosErrorOf(errno, 100);
      break;
    }
    if (got == 0) break;
    splitter.Feed(buffer.data(), static_cast<size_t>(got));
  }
  close(fd);
  if (error == 0) splitter.Finish();
  return error;
}

int DosDisk::ReadTextLines(const std::string& path, std::vector<std::string>* lines) const {
  lines->clear();
  TextLineSplitter splitter([&](std::string_view line) { lines->emplace_back(line); });
  int error = ScanTextFile(path, splitter, nullptr);
  if (error != 0) lines->clear();
  return error;
}

int DosDisk::ReadFirstTextLine(const std::string& path, std::string* line) const {
  line->clear();
  bool found = false;
  TextLineSplitter splitter([&](std::string_view l) {
    if (!found) *line = std::string(l);
    found = true;
  });
  return ScanTextFile(path, splitter, [&] { return found; });
}

int DosDisk::WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  return ReplaceFile(path, bytes);
}

int DosDisk::ReadRecord(const std::string& path, size_t recordSize, uint32_t index,
                        uint8_t* record) const {
  Note(Operation::kRead, path);
  Resolved r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice) return 100;
  if (!r.exists) return 2;
  if (r.isDirectory) return 5;
  if (r.image != nullptr) {
    // A record not wholly in the file is a read past the end.
    const uint64_t offset = static_cast<uint64_t>(index) * recordSize;
    if (offset + recordSize > r.imageEntry.Size()) return 100;
    size_t got = 0;
    if (int error = ImageRead(r, offset, record, recordSize, &got)) return error;
    return got == recordSize ? 0 : 100;
  }
  int fd = -1;
  if (int error = OpenRegularForReading(r.hostPath, &fd)) {
    return error < 0 ? DosErrorOf(-error, 100) : error;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return 100;
  }
  uint64_t offset = static_cast<uint64_t>(index) * recordSize;
  // A record not wholly in the file is a read past the end.
  if (offset + recordSize > static_cast<uint64_t>(st.st_size)) {
    close(fd);
    return 100;
  }
  size_t done = 0;
  while (done < recordSize) {
    ssize_t got = pread(fd, record + done, recordSize - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(fd);
      return 100;
    }
    done += static_cast<size_t>(got);
  }
  close(fd);
  return 0;
}

int DosDisk::WriteRecord(const std::string& path, size_t recordSize, uint32_t index,
                         const uint8_t* record, bool ownerOnly) {
  std::vector<uint8_t> bytes;
  int error = ReadFile(path, &bytes);
  if (error != 0 && error != 2) return error;
  uint64_t offset = static_cast<uint64_t>(index) * recordSize;
  if (offset + recordSize > SIZE_MAX / 2) return 101;
  size_t end = static_cast<size_t>(offset + recordSize);
  if (bytes.size() < end) bytes.resize(end, 0);
  if (recordSize > 0) std::memcpy(bytes.data() + offset, record, recordSize);
  return ReplaceFile(path, bytes, nullptr, ownerOnly);
}

int DosDisk::FileSize(const std::string& path, uint32_t* size) const {
  Note(Operation::kReadSize, path);
  *size = 0;
  Resolved r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice) return 0;
  if (!r.exists) return 2;
  if (r.isDirectory) return 5;
  if (r.image != nullptr) {
    *size = r.imageEntry.Size();
    return 0;
  }
  struct stat st;
  if (stat(r.hostPath.c_str(), &st) != 0) return DosErrorOf(errno, 100);
  if (!S_ISREG(st.st_mode)) return 5;
  uint64_t bytes = static_cast<uint64_t>(st.st_size);
  *size = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
  return 0;
}

int DosDisk::Delete(const std::string& path) {
  Note(Operation::kDelete, path);
  Resolved r;
  if (int error = ResolveForChange(path, &r)) return error;
  if (r.isNulDevice) return 5;
  if (!r.exists) return 2;
  if (r.isDirectory) return 5;
  if (r.image != nullptr) return ImageDelete(r);
  // A link goes itself; what it names stays where it is.
  Place place;
  if (int error = OpenPlace(r, false, &place)) return error;
  struct stat st;
  // DOS does not delete a read-only file.
  if (fstatat(place.dirFd, place.name.c_str(), &st, 0) == 0 && !OwnerMayWrite(st)) return 5;
  if (int e = CountedUnlink(place.dirFd, place.name)) return DosErrorOf(e, 5);
  return 0;
}

int DosDisk::Rename(const std::string& from, const std::string& to) {
  Note(Operation::kRename, from, to);
  Resolved source, target;
  if (int error = ResolveForChange(from, &source)) return error;
  if (source.isNulDevice) return 5;
  if (!source.exists) return 2;
  if (int error = ResolveForChange(to, &target)) return error;
  if (target.isNulDevice) return 5;
  if (source.drive != target.drive) return 17;  // DOS renames within one drive
  if (source.image != nullptr) return ImageRename(source, target);
  if (target.exists) {
    // Only the same file under another spelling may stand there (a change of case).
    struct stat a, b;
    if (lstat(source.hostPath.c_str(), &a) != 0 || lstat(target.hostPath.c_str(), &b) != 0 ||
        a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
      return 5;
    }
    // The spelling asked for, not the one found.
    size_t cut = to.find_last_of("\\/:");
    std::string spelled = cut == std::string::npos ? to : to.substr(cut + 1);
    if (spelled.size() > 1 && spelled.back() == '.') spelled.pop_back();
    if (spelled.empty()) return 5;
    target.hostPath = HostJoin(HostDirectoryOf(target.hostPath), spelled);
    target.components.back() = spelled;
    if (source.hostPath == target.hostPath) return 0;
  } else if (!target.creatable) {
    return 3;
  }
  Place sourcePlace, targetPlace;
  if (int error = OpenPlace(source, false, &sourcePlace)) return error;
  if (int error = OpenPlace(target, false, &targetPlace)) return error;
  // The list file is private before it is under its name.
  if (HoldsPasswords(target.components)) {
    Place file;
    if (int error = OpenPlace(source, true, &file)) return error;
    if (int error = ChangeModeAt(file, 0600)) return error;
  }
  if (int e =
          CountedRename(sourcePlace.dirFd, sourcePlace.name, targetPlace.dirFd, targetPlace.name))
    return DosErrorOf(e, 5);
  return 0;
}

int DosDisk::MakeDirectory(const std::string& path) {
  Note(Operation::kMakeDirectory, path);
  Resolved r;
  if (int error = ResolveForChange(path, &r)) return error;
  if (r.exists) return 5;
  if (!r.creatable) return 3;
  if (r.image != nullptr) return ImageMakeDirectory(r);
  Place place;
  if (int error = OpenPlace(r, false, &place)) return error;
  if (mkdirat(place.dirFd, place.name.c_str(), 0755) != 0) {
    return errno == ENOENT ? 3 : DosErrorOf(errno, 5);
  }
  // 0755 whatever the umask: a directory others may write is one they can plant links in. A
  // FAT mount keeps no permissions of its own and may refuse the change.
  [[maybe_unused]] int ignored = ChangeModeAt(place, 0755);
  return 0;
}

int DosDisk::FreeSpace(char drive, uint32_t* bytes) const {
  *bytes = 0;
  char letter =
      drive == 0 ? current_ : static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (!DriveExists(letter)) return 3;
  if (const FatVolume* image = drives_.at(letter).image.get()) {
    *bytes = static_cast<uint32_t>(std::min<uint64_t>(image->FreeBytes(), 0xFFFFFFFFu));
    return 0;
  }
  struct statvfs fs;
  if (statvfs(HostRootPath(drives_.at(letter)).c_str(), &fs) != 0) return DosErrorOf(errno, 5);
  uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  uint64_t blocks = fs.f_bavail;
  if (unit != 0 && blocks > 0xFFFFFFFFu / unit) {
    *bytes = 0xFFFFFFFFu;
  } else {
    *bytes = static_cast<uint32_t>(blocks * unit);
  }
  return 0;
}

}  // namespace bv
