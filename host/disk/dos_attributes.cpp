// DOS file attributes on a host file system: directory, read-only from the owner's write
// permission, archive on every file, and hidden and system where the file system keeps DOS
// attributes itself (vfat, through its attribute ioctls).
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "host/disk/dos_disk.h"

namespace bv {

namespace {

// The attribute byte the FAT directory entry holds; false where there is none to read.
bool ReadFatAttributes(const std::string& hostPath, uint32_t* fat) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, fat) == 0;
  close(fd);
  return ok;
}

// The attribute byte of the entry `name` of a directory opened beneath its drive, set without
// following a link.
bool WriteFatAttributes(int dirFd, const std::string& name, uint32_t fat) {
  int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &fat) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool DosDisk::KeepsDosAttributes(const std::string& hostPath) {
  struct statfs fs;
  return statfs(hostPath.c_str(), &fs) == 0 && fs.f_type == MSDOS_SUPER_MAGIC;
}

namespace {

// Attributes, size and stamp from a host file's stat; 2 for what no DOS program could see.
int EntryFromStat(const struct stat& st, FindEntry* entry) {
  if (S_ISDIR(st.st_mode)) {
    entry->attributes = attr::kDirectory;
    entry->size = 0;
  } else if (S_ISREG(st.st_mode)) {
    entry->attributes = attr::kArchive;
    if ((st.st_mode & S_IWUSR) == 0) entry->attributes |= attr::kReadOnly;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    entry->size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
  } else {
    return 2;  // a device, pipe or socket is no file a DOS program could see
  }
  entry->stamp = StampFromHostTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return 0;
}

void AddFatAttributes(const std::string& hostPath, FindEntry* entry) {
  uint32_t fat = 0;
  if (ReadFatAttributes(hostPath, &fat)) {
    entry->attributes |= static_cast<uint8_t>(fat & (ATTR_HIDDEN | ATTR_SYS));
  }
}

}  // namespace

int DosDisk::HostEntryInfo(const std::string& hostPath, bool keepsDosAttributes, FindEntry* entry) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return DosErrorOf(errno, 2);
  if (int error = EntryFromStat(st, entry)) return error;
  if (keepsDosAttributes) AddFatAttributes(hostPath, entry);
  return 0;
}

int DosDisk::HostEntryInfoAt(int directoryFd, const std::string& directory, const char* name,
                             bool keepsDosAttributes, FindEntry* entry) {
  struct stat st;
  if (fstatat(directoryFd, name, &st, 0) != 0) return DosErrorOf(errno, 2);
  if (int error = EntryFromStat(st, entry)) return error;
  if (keepsDosAttributes) AddFatAttributes(HostJoin(directory, name), entry);
  return 0;
}

int DosDisk::GetAttributes(const std::string& path, uint8_t* attributes) const {
  Note(Operation::kReadAttributes, path);
  *attributes = 0;
  Resolved r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice || !r.exists) return 2;
  if (r.image != nullptr) {
    *attributes = r.components.empty() ? attr::kDirectory
                                       : static_cast<uint8_t>(r.imageEntry.Attributes() & 0x3F);
    return 0;
  }
  FindEntry entry;
  if (int error = HostEntryInfo(r.hostPath, KeepsDosAttributes(r.hostPath), &entry)) {
    return error;
  }
  *attributes = entry.attributes;
  return 0;
}

int DosDisk::GetFileEntry(const std::string& path, FindEntry* entry) const {
  Note(Operation::kReadSize, path);
  *entry = FindEntry{};
  Resolved r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice || !r.exists) return 2;
  if (r.isDirectory) return 5;
  if (r.image != nullptr) {
    entry->attributes = static_cast<uint8_t>(r.imageEntry.Attributes() & 0x3F);
    entry->size = r.imageEntry.Size();
    entry->stamp = StampOfFat(r.imageEntry.Stamp());
    return 0;
  }
  return HostEntryInfo(r.hostPath, KeepsDosAttributes(r.hostPath), entry);
}

// Read-only alone or archive alone. On a FAT file system the attribute byte becomes exactly
// that value, so hidden and system go as on DOS; there the ioctl decides, because a vfat
// mount may refuse chmod to anyone but the owner it was mounted for. Where the mount fixes the
// modes and nothing else carries the attribute, the file keeps what the mount gives.
int DosDisk::SetAttributesAlone(const std::string& path, bool readOnly) {
  Note(Operation::kSetAttributes, path);
  Resolved r;
  if (int error = ResolveForChange(path, &r)) return error;
  if (r.isNulDevice) return 5;
  if (!r.exists) return 2;
  if (r.image != nullptr) return ImageSetAttributes(r, readOnly);
  Place place;
  if (int error = OpenPlace(r, true, &place)) return error;
  struct stat st;
  if (fstatat(place.dirFd, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return DosErrorOf(errno, 5);
  }
  mode_t mode = readOnly ? (st.st_mode & 07555) : ((st.st_mode & 07777) | S_IWUSR);
  const int modeError = ChangeModeAt(place, mode);
  if (KeepsDosAttributes(r.hostPath)) {
    uint32_t fat = 0;
    if (ReadFatAttributes(r.hostPath, &fat) &&
        WriteFatAttributes(place.dirFd, place.name,
                           (fat & ATTR_DIR) | (readOnly ? ATTR_RO : ATTR_ARCH))) {
      return 0;
    }
  }
  return modeError;
}

int DosDisk::SetReadOnlyAlone(const std::string& path) { return SetAttributesAlone(path, true); }

int DosDisk::SetArchiveAlone(const std::string& path) { return SetAttributesAlone(path, false); }

}  // namespace bv
