// Host files as DOS entries.
#include "host/disk/host_entry_info.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "host/disk/dos_attributes.h"
#include "host/disk/host_errors.h"
#include "host/disk/host_path.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// Attributes, size and stamp from a host file's stat.
int EntryFromStat(const struct stat& st, FindEntry* entry) {
  if (S_ISDIR(st.st_mode)) {
    entry->attributes = attr::kDirectory;
    entry->size = 0;
  } else if (S_ISREG(st.st_mode)) {
    entry->attributes = attr::kArchive;
    // Only the owner's bit counts, whoever runs the program: mode 0444 gives 20h | 01h = 21h, mode
    // 0644 stays 20h.
    if ((st.st_mode & S_IWUSR) == 0) entry->attributes |= attr::kReadOnly;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    // Capped, not cut: a 5 GiB file shows 4294967295 bytes, where a bare cast would wrap to 1 GiB.
    entry->size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
  } else {
    return kFileNotFound;  // a device, pipe or socket is no file a DOS program could see
  }
  entry->stamp = StampFromHostTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return 0;
}

// Adds to what EntryFromStat has set: read-only and archive stay as the stat gave them, and a
// failed read leaves the entry as it was.
void AddFatAttributes(const std::string& hostPath, FindEntry* entry) {
  uint32_t fat = 0;
  if (ReadFatAttributes(hostPath, &fat)) {
    entry->attributes |= static_cast<uint8_t>(fat & (ATTR_HIDDEN | ATTR_SYS));
  }
}

}  // namespace

bool ReadFatAttributes(const std::string& hostPath, uint32_t* fat) {
  // O_NONBLOCK keeps the open from waiting on a fifo that has no writer.
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, fat) == 0;
  close(fd);
  return ok;
}

bool WriteFatAttributes(int dirFd, const std::string& name, uint32_t fat) {
  // Opened for reading although it changes the entry: a directory cannot be opened for writing,
  // and the ioctl needs no write access.
  int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // This sets the attributes as a whole, so a caller changing one bit starts from the value
  // ReadFatAttributes gave.
  bool ok = ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &fat) == 0;
  close(fd);
  return ok;
}

bool KeepsDosAttributes(const std::string& hostPath) {
  struct statfs fs;
  return statfs(hostPath.c_str(), &fs) == 0 && fs.f_type == MSDOS_SUPER_MAGIC;
}

int HostEntryInfo(const std::string& hostPath, bool keepsDosAttributes, FindEntry* entry) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return DosErrorOf(errno, kFileNotFound);
  return HostEntryInfoOfStat(hostPath, st, keepsDosAttributes, entry);
}

int HostEntryInfoOfStat(const std::string& hostPath, const struct stat& st, bool keepsDosAttributes,
                        FindEntry* entry) {
  // The stat comes first because it assigns the attributes that the FAT bits are then OR-ed into;
  // a device is refused here before anything opens it.
  if (int error = EntryFromStat(st, entry)) return error;
  if (keepsDosAttributes) AddFatAttributes(hostPath, entry);
  return 0;
}

int HostEntryInfoAt(int directoryFd, const std::string& directory, const char* name,
                    bool keepsDosAttributes, FindEntry* entry) {
  struct stat st;
  // Flags of 0 follow a link, so the entry describes its target. The FAT attributes are read by
  // path, so `directory` must name the directory behind directoryFd.
  if (fstatat(directoryFd, name, &st, 0) != 0) return DosErrorOf(errno, kFileNotFound);
  if (int error = EntryFromStat(st, entry)) return error;
  if (keepsDosAttributes) AddFatAttributes(HostJoin(directory, name), entry);
  return 0;
}

}  // namespace bv
