// Block devices as drives: the exclusive open (or the open beside another program of this
// system), the refusals that name a mount, a holder or what helps, and the device's size and
// sector size from the kernel.
#include "host/disk/fat/block_device.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "host/disk/fat/image_lock.h"
#include "host/disk/fat/lock_holders.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

constexpr int kDeviceSectorBytes = 512;

// The device numbers of the device and of its partitions (a whole disk's partitions are the
// subdirectories of its entry in /sys/dev/block that hold a "dev" file).
std::set<std::string> DeviceAndPartitions(dev_t device) {
  const std::string number = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::set<std::string> numbers = {number};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/dev/block/" + number, error)) {
    std::ifstream in(entry.path() / "dev");
    std::string partition;
    if (in && std::filesystem::exists(entry.path() / "partition", error) && in >> partition) {
      numbers.insert(partition);
    }
  }
  return numbers;
}

// A field of the mount table with its octal escapes (a blank is \040) undone.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// A word as a shell takes it: as it is when it holds nothing a shell reads, else in single
// quotes (a mount point with a blank in its name).
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789/._-+:,@%=") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string MountedLine(const std::string& path, const DeviceMount& mount) {
  const std::string source = mount.source.empty() ? path : mount.source;
  return "the device is mounted on " + mount.point + "; unmount it first (umount " +
         ShellWord(mount.point) + ", or udisksctl unmount -b " + ShellWord(source) + ")";
}

std::string HeldLine(const LockHolder& holder) {
  if (holder.pid == 0) {
    return "the device is in use by another program (a running mkfs, or an emulator given the "
           "device?); close that program first";
  }
  return "the device is in use by process " + std::to_string(holder.pid) +
         (holder.command.empty() ? "" : " (" + holder.command + ")") +
         "; try again when it has ended";
}

// The node's own file (on /dev), whose locks the programs of this system hold.
bool NodeFile(const std::string& path, dev_t* device, ino_t* inode) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  *device = st.st_dev;
  *inode = st.st_ino;
  return true;
}

// One open, with the read-only fallback of a write-protected card or a device the user may
// only read: 0 or the errno.
int OpenOnce(const std::string& path, bool forWriting, bool exclusive, int* fd, bool* readOnly) {
  const int flags = O_CLOEXEC | O_NOCTTY | (exclusive ? O_EXCL : 0);
  *readOnly = !forWriting;
  *fd = open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | flags);
  if (*fd < 0 && forWriting && (errno == EACCES || errno == EROFS)) {
    *readOnly = true;
    *fd = open(path.c_str(), O_RDONLY | flags);
  }
  return *fd < 0 ? errno : 0;
}

std::string NoPermissionLine(const std::string& path, int error) {
  struct stat st;
  std::string group = "the group that owns the device";
  if (stat(path.c_str(), &st) == 0) {
    const struct group* owner = getgrgid(st.st_gid);
    group = owner != nullptr ? std::string("group ") + owner->gr_name
                             : "group " + std::to_string(st.st_gid);
  }
  return "you may not open the device (" + std::string(strerror(error)) + "); membership of " +
         group + " usually helps (disk on Debian: sudo adduser $USER disk, then log in again)";
}

}  // namespace

bool IsBlockDevice(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

std::string ImageBytes(int fd, uint64_t* size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return std::string("the image cannot be read (") + strerror(errno) + ")";
  if (!S_ISBLK(st.st_mode)) {
    *size = static_cast<uint64_t>(st.st_size);
    return "";
  }
  uint64_t bytes = 0;
  if (ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
    return std::string("the device's size cannot be read (") + strerror(errno) + ")";
  }
  *size = bytes;
  return "";
}

DeviceMount MountOfDevice(const std::string& path) {
  DeviceMount mount;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return mount;
  const std::set<std::string> numbers = DeviceAndPartitions(st.st_rdev);
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  // Each line: id, parent id, major:minor, root, mount point, options, optional fields, "-",
  // the file system type, the source and its options.
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, number, root, point, word;
    if (!(fields >> id >> parent >> number >> root >> point)) continue;
    if (numbers.count(number) == 0) continue;
    std::string type, source;
    while (fields >> word && word != "-") {
    }
    fields >> type >> source;
    mount.point = Unescaped(point);
    mount.source = Unescaped(source);
    return mount;
  }
  return mount;
}

int OpenBlockDevice(const std::string& path, bool forWriting, DeviceOpen how, int* fd,
                    bool* readOnly, bool* claimed, std::string* problem) {
  *claimed = how != DeviceOpen::kHeldAlready;
  int error = 0;
  for (int waited = 0;; waited += 20) {
    error = OpenOnce(path, forWriting, *claimed, fd, readOnly);
    if (error != EBUSY) break;
    // A mount is never waited for, nor read beside.
    const DeviceMount mount = MountOfDevice(path);
    if (!mount.point.empty()) {
      *problem = MountedLine(path, mount);
      return kBusyStatus;
    }
    dev_t device = 0;
    ino_t inode = 0;
    if (NodeFile(path, &device, &inode) && ThisSystemLockOn(device, inode)) {
      *claimed = false;
      error = OpenOnce(path, forWriting, false, fd, readOnly);
      break;
    }
    if (how == DeviceOpen::kForCheck || waited >= kImageLockWaitMilliseconds) {
      *problem = HeldLine(FlockHolderOf(device, inode, getpid()));
      return kBusyStatus;
    }
    struct timespec step = {0, 20L * 1000 * 1000};
    nanosleep(&step, nullptr);
  }
  if (*fd < 0) {
    if (error == EACCES || error == EPERM) {
      *problem = NoPermissionLine(path, error);
      return kNoPermissionStatus;
    }
    *problem = std::string("the device cannot be opened (") + strerror(error) + ")";
    return kUnusableSettingStatus;
  }
  int sectorBytes = 0;
  if (ioctl(*fd, BLKSSZGET, &sectorBytes) != 0) {
    *problem = std::string("the device's sector size cannot be read (") + strerror(errno) + ")";
  } else if (sectorBytes != kDeviceSectorBytes) {
    *problem = "the device has " + std::to_string(sectorBytes) +
               "-byte logical sectors; only devices of 512-byte sectors can be used";
  } else {
    return 0;
  }
  close(*fd);
  *fd = -1;
  return kUnusableSettingStatus;
}

}  // namespace bv
