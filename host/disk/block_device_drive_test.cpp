// Block devices as drives, on loop devices this test makes over its own images: a whole disk
// (its first FAT partition, or one chosen with @N) and a partition device (the volume at its
// offset 0, its size the device's) are written through the disk, then checked on the backing
// file by fsck.fat and mtools once the device is detached; and the refusals of a device that
// cannot be used: its sectors, another exclusive opener, a user without the permission, a
// mount. None writes anything.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "host/disk/dos_disk.h"
#include "host/disk/drive_map_check.h"
#include "host/disk/fat/image_fixture.h"
#include "host/disk/fat/loop_device_fixture.h"
#include "program/status_numbers.h"

namespace bv {
namespace {

// The hard-disk image of ImageKind::kHardDisk16: its partition's offset and size.
constexpr uint64_t kPartitionOffset = 2048 * 512;
constexpr uint64_t kPartitionBytes = 31744 * 1024;

enum class Naming { kWholeDisk, kWholeDiskPartition1, kPartitionDevice };
struct DeviceCase {
  Naming naming;
  const char* name;
};

class BlockDeviceDriveTest : public ImageTest, public ::testing::WithParamInterface<DeviceCase> {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    uint64_t offset = 0;
    MakeImage(ImageKind::kHardDisk16, "disk.img", &offset);
  }
  std::string Before() const { return ReadHost("disk.img"); }
};

TEST_P(BlockDeviceDriveTest, FilesWrittenThroughTheDeviceAreWholeOnTheBackingFile) {
  const bool partitionDevice = GetParam().naming == Naming::kPartitionDevice;
  LoopDevice loop(Host("disk.img"), partitionDevice ? kPartitionOffset : 0,
                  partitionDevice ? kPartitionBytes : 0);
  BV_NEED_LOOP(loop);
  std::string value = loop.Node();
  if (GetParam().naming == Naming::kWholeDiskPartition1) value += "@1";
  ASSERT_EQ(DriveMapProblem("C=" + value), "");
  std::string big;
  for (int i = 0; i < 70000; ++i) big += static_cast<char>((i * 7 + i / 251) & 0xFF);
  {
    DosDisk disk("C=" + value, "/");
    std::string refusal;
    ASSERT_EQ(disk.ImageRefusal(&refusal), 0) << refusal;
    ASSERT_EQ(disk.MakeDirectory("C:\\TAV"), 0);
    ASSERT_EQ(disk.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("@ECHO OFF\r\nPATH C:\\DOS\r\n")), 0);
    ASSERT_EQ(disk.ReplaceFile("C:\\TAV\\TAV.DAT", Bytes(big)), 0);
    ASSERT_EQ(disk.ReplaceFile("C:\\TAV\\TAV.DAT", Bytes(big.substr(0, 3000))), 0);
    std::vector<uint8_t> back;
    ASSERT_EQ(disk.ReadFile("C:\\TAV\\TAV.DAT", &back), 0);
    EXPECT_EQ(std::string(back.begin(), back.end()), big.substr(0, 3000));
  }
  loop.Detach();
  EXPECT_EQ(FsckProblems("disk.img", kPartitionOffset), "");
  ShellResult read = Shell("mtype -i " + Mtools("disk.img", kPartitionOffset) + " ::AUTOEXEC.BAT");
  EXPECT_EQ(read.status, 0) << read.output;
  EXPECT_EQ(read.output, "@ECHO OFF\r\nPATH C:\\DOS\r\n");
  ShellResult copied = Shell("mcopy -n -i " + Mtools("disk.img", kPartitionOffset) +
                             " ::TAV/TAV.DAT " + Quoted(Host("tav.dat")));
  EXPECT_EQ(copied.status, 0) << copied.output;
  EXPECT_EQ(ReadHost("tav.dat"), big.substr(0, 3000));
}

INSTANTIATE_TEST_SUITE_P(Namings, BlockDeviceDriveTest,
                         ::testing::Values(DeviceCase{Naming::kWholeDisk, "WholeDisk"},
                                           DeviceCase{Naming::kWholeDiskPartition1,
                                                      "WholeDiskPartition1"},
                                           DeviceCase{Naming::kPartitionDevice, "PartitionDevice"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two partitions of one device as two drives: the device is opened exclusively once, the second
// drive goes through the hold of the first; one volume is never two drives.
TEST_F(BlockDeviceDriveTest, TwoPartitionsOfOneDeviceAreTwoDrives) {
  ShellResult made = Shell(
      "truncate -s 16M " + Quoted(Host("two.img")) +
      " && printf 'start=2048, size=8192, type=6\\nstart=10240, type=6\\n' | sfdisk -q " +
      Quoted(Host("two.img")) + " && mkfs.fat -F 12 --offset 2048 " + Quoted(Host("two.img")) +
      " 4096 && mkfs.fat -F 16 --offset 10240 " + Quoted(Host("two.img")) + " 11264");
  ASSERT_EQ(made.status, 0) << made.output;
  LoopDevice loop(Host("two.img"));
  BV_NEED_LOOP(loop);
  {
    DosDisk disk("C=" + loop.Node() + "@1;D=" + loop.Node() + "@2", "/");
    std::string refusal;
    ASSERT_EQ(disk.ImageRefusal(&refusal), 0) << refusal;
    ASSERT_EQ(disk.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("REM ON C\r\n")), 0);
    ASSERT_EQ(disk.ReplaceFile("D:\\AUTOEXEC.BAT", Bytes("REM ON D\r\n")), 0);
  }
  {
    DosDisk disk("C=" + loop.Node() + "@2;D=" + loop.Node() + "@2", "/");
    std::string refusal;
    EXPECT_EQ(disk.ImageRefusal(&refusal), kUnusableSettingStatus);
    EXPECT_NE(refusal.find("mapped to another drive letter already"), std::string::npos) << refusal;
  }
  loop.Detach();
  for (const auto& [offset, text] : {std::pair<uint64_t, std::string>{2048 * 512, "REM ON C\r\n"},
                                     {10240 * 512, "REM ON D\r\n"}}) {
    EXPECT_EQ(FsckProblems("two.img", offset), "");
    ShellResult read = Shell("mtype -i " + Mtools("two.img", offset) + " ::AUTOEXEC.BAT");
    EXPECT_EQ(read.output, text);
  }
}

// A second disk on a device the first holds, as --list beside a running TAV: it reads beside
// it under the shared lock, and cannot write (after the lock's wait) while the first holds it;
// once the first has ended it writes, and holds the device exclusively itself from then on.
TEST_F(BlockDeviceDriveTest, ASecondProgramReadsBesideTheHolderAndWritesOnlyOnceItHasEnded) {
  {
    DosDisk setup("C=" + Host("disk.img"), "/");
    ASSERT_EQ(setup.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("REM FIRST\r\n")), 0);
  }
  LoopDevice loop(Host("disk.img"));
  BV_NEED_LOOP(loop);
  auto holder = std::make_unique<DosDisk>("C=" + loop.Node(), "/");
  std::string refusal;
  ASSERT_EQ(holder->ImageRefusal(&refusal), 0) << refusal;
  DosDisk reader("C=" + loop.Node(), "/");
  ASSERT_EQ(reader.ImageRefusal(&refusal), 0) << refusal;
  std::vector<uint8_t> back;
  ASSERT_EQ(reader.ReadFile("C:\\AUTOEXEC.BAT", &back), 0);
  EXPECT_EQ(std::string(back.begin(), back.end()), "REM FIRST\r\n");
  EXPECT_EQ(reader.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("REM SECOND\r\n")), kAccessDenied);
  ASSERT_EQ(reader.ReadFile("C:\\AUTOEXEC.BAT", &back), 0);
  EXPECT_EQ(std::string(back.begin(), back.end()), "REM FIRST\r\n");
  holder.reset();
  ASSERT_EQ(reader.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("REM SECOND\r\n")), 0);
  // Having written, it holds the device as the first did: no other exclusive opener now.
  const int other = open(loop.Node().c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
  EXPECT_LT(other, 0);
  if (other >= 0) close(other);
}

// A loop device with partition devices of its own (losetup -P), their nodes made in the test's
// directory where nothing makes them in /dev.
class PartitionedLoop {
 public:
  PartitionedLoop(const std::string& file, const std::string& directory) {
    ShellResult made = RunShell("losetup -f --show -P " + Quoted(file));
    if (made.status != 0 || made.output.rfind("/dev/loop", 0) != 0) {
      why_ = "losetup -P fails here: " + made.output;
      return;
    }
    node_ = made.output.substr(0, made.output.find('\n'));
    for (int n = 1; n <= 2; ++n) {
      const std::string name = node_.substr(5) + "p" + std::to_string(n);
      std::string number;
      for (int wait = 0; wait < 50 && number.empty(); ++wait) {
        number = RunShell("cat /sys/class/block/" + name + "/dev 2>/dev/null").output;
        if (number.empty()) usleep(20000);
      }
      unsigned major = 0, minor = 0;
      const std::string part = directory + "/" + name;
      if (sscanf(number.c_str(), "%u:%u", &major, &minor) != 2 ||
          mknod(part.c_str(), S_IFBLK | 0600, makedev(major, minor)) != 0) {
        why_ = "no partition device " + name + " can be made here";
        return;
      }
      parts_.push_back(part);
    }
  }
  ~PartitionedLoop() {
    if (!node_.empty()) RunShell("losetup -d " + node_);
  }
  bool Made() const { return parts_.size() == 2; }
  const std::string& Why() const { return why_; }
  const std::string& Node() const { return node_; }
  const std::string& Part(int n) const { return parts_[n - 1]; }

 private:
  std::string node_, why_;
  std::vector<std::string> parts_;
};

// The whole disk and a partition device of it in one drive map: the same volume by two nodes
// is a volume mapped twice; another partition through the partition device while the whole
// disk is a drive is refused with the form that serves it; two partition devices are two
// drives.
TEST_F(BlockDeviceDriveTest, AWholeDiskAndAPartitionDeviceOfItAreOneDisk) {
  ShellResult made = Shell(
      "truncate -s 16M " + Quoted(Host("two.img")) +
      " && printf 'start=2048, size=8192, type=6\\nstart=10240, type=6\\n' | sfdisk -q " +
      Quoted(Host("two.img")) + " && mkfs.fat -F 12 --offset 2048 " + Quoted(Host("two.img")) +
      " 4096 && mkfs.fat -F 16 --offset 10240 " + Quoted(Host("two.img")) + " 11264");
  ASSERT_EQ(made.status, 0) << made.output;
  PartitionedLoop loop(Host("two.img"), Host(""));
  if (!loop.Made()) GTEST_SKIP() << loop.Why();
  const std::string whole = loop.Node();
  struct MapCase {
    std::string drives;
    int status;
    std::string line;
  };
  const std::vector<MapCase> cases = {
      {"C=" + whole + "@1;D=" + loop.Part(1), kUnusableSettingStatus,
       "this volume is mapped to another drive letter already"},
      {"C=" + loop.Part(1) + ";D=" + whole + "@1", kUnusableSettingStatus,
       "this volume is mapped to another drive letter already"},
      {"C=" + loop.Part(1) + ";D=" + whole, kUnusableSettingStatus,
       "this volume is mapped to another drive letter already"},
      {"C=" + whole + "@1;D=" + loop.Part(2), kUnusableSettingStatus,
       "this disk is mapped to another drive letter already, through " + whole +
           "; map all its volumes through " + whole + "@2"},
      {"C=" + loop.Part(2) + ";D=" + whole + "@1", kUnusableSettingStatus,
       "this disk is mapped to another drive letter already, through " + loop.Part(2) +
           "; map all its volumes through " + whole + "@N"},
      {"C=" + loop.Part(1) + ";D=" + loop.Part(2), 0, ""},
  };
  for (const MapCase& c : cases) {
    DosDisk disk(c.drives, "/");
    std::string refusal;
    EXPECT_EQ(disk.ImageRefusal(&refusal), c.status) << c.drives << ": " << refusal;
    EXPECT_NE(refusal.find(c.line), std::string::npos) << c.drives << ": " << refusal;
    EXPECT_TRUE(disk.DriveExists('C')) << c.drives;
    EXPECT_EQ(disk.DriveExists('D'), c.status == 0) << c.drives;
    if (c.status == 0) {
      EXPECT_EQ(disk.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("REM ON C\r\n")), 0);
      EXPECT_EQ(disk.ReplaceFile("D:\\AUTOEXEC.BAT", Bytes("REM ON D\r\n")), 0);
    }
  }
  // Each refusal came before the device was held apart: the first drive is still the only one
  // holding it, and the disk has let go of it when it ends.
  const int other = open(whole.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
  EXPECT_GE(other, 0);
  if (other >= 0) close(other);
}

class BlockDeviceRefusalTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    uint64_t offset = 0;
    MakeImage(ImageKind::kHardDisk16, "disk.img", &offset);
    before_ = ReadHost("disk.img");
  }
  // The status and line of the disk's refusal of the value; the image must be as it was.
  int Refusal(const std::string& value, std::string* line) {
    DosDisk disk("C=" + value, "/");
    const int status = disk.ImageRefusal(line);
    EXPECT_FALSE(disk.DriveExists('C'));
    return status;
  }
  void ExpectUnwritten() { EXPECT_TRUE(ReadHost("disk.img") == before_) << "the image changed"; }

  std::string before_;
};

TEST_F(BlockDeviceRefusalTest, ADeviceOfLargerSectorsIsAnUnusableSetting) {
  LoopDevice loop(Host("disk.img"), 0, 0, 4096);
  BV_NEED_LOOP(loop);
  std::string line;
  EXPECT_EQ(Refusal(loop.Node(), &line), kUnusableSettingStatus);
  EXPECT_NE(line.find("4096-byte logical sectors"), std::string::npos) << line;
  // The drive-map check refuses it as well, before any program starts.
  EXPECT_NE(DriveMapProblem("C=" + loop.Node()).find("4096-byte"), std::string::npos);
  loop.Detach();
  ExpectUnwritten();
}

TEST_F(BlockDeviceRefusalTest, ADeviceAnotherProgramHoldsExclusivelyIsBusy) {
  LoopDevice loop(Host("disk.img"));
  BV_NEED_LOOP(loop);
  // Another exclusive opener, as a running mkfs or an emulator given the device is.
  const int holder = open(loop.Node().c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  // The check leaves the refusal to the opening, which gives it its own status.
  EXPECT_EQ(DriveMapProblem("C=" + loop.Node()), "");
  std::string line;
  EXPECT_EQ(Refusal(loop.Node(), &line), kBusyStatus);
  EXPECT_NE(line.find("in use by another program"), std::string::npos) << line;
  EXPECT_EQ(Refusal(loop.Node() + "@1", &line), kBusyStatus);
  close(holder);
  // Held no more, the device is a drive again.
  {
    DosDisk disk("C=" + loop.Node(), "/");
    EXPECT_EQ(disk.ImageRefusal(&line), 0) << line;
    EXPECT_TRUE(disk.DriveExists('C'));
  }
  loop.Detach();
  ExpectUnwritten();
}

TEST_F(BlockDeviceRefusalTest, AUserWithoutThePermissionIsToldWhatHelps) {
  LoopDevice loop(Host("disk.img"));
  BV_NEED_LOOP(loop);
  struct stat st;
  ASSERT_EQ(stat(loop.Node().c_str(), &st), 0);
  if ((st.st_mode & S_IROTH) != 0) GTEST_SKIP() << "loop devices here are readable by anyone";
  // The disk opened by a user of no group of the device's, in a child of its own.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    DosDisk disk("C=" + loop.Node(), "/");
    std::string refusal;
    const int status = disk.ImageRefusal(&refusal);
    (void)!write(pipeEnds[1], refusal.data(), refusal.size());
    _exit(status);
  }
  close(pipeEnds[1]);
  std::string refusal;
  char buffer[512];
  ssize_t got;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) refusal.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kNoPermissionStatus) << refusal;
  EXPECT_NE(refusal.find("you may not open the device"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("membership of group"), std::string::npos) << refusal;
  loop.Detach();
  ExpectUnwritten();
}

// A mount of the test's own, undone when the test ends however it ends.
class Mount {
 public:
  Mount(const std::string& device, const std::string& point) : point_(point) {
    ShellResult r = RunShell("mount " + Quoted(device) + " " + Quoted(point));
    mounted_ = r.status == 0;
    why_ = r.output;
  }
  ~Mount() {
    if (mounted_) RunShell("umount " + Quoted(point_));
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  std::string point_, why_;
  bool mounted_ = false;
};

// The device mounted (an ext2 volume: what is on it does not matter, a mounted device is refused
// before anything of it is read), on a mount point whose name holds a blank, as the mount table
// escapes it. A whole disk is refused for a mount of one of its partitions too.
TEST_F(BlockDeviceRefusalTest, AMountedDeviceIsBusyAndItsMountPointNamed) {
  ShellResult made = Shell("truncate -s 8M " + Quoted(Host("ext.img")) + " && mkfs.ext2 -q " +
                           Quoted(Host("ext.img")));
  if (made.status != 0) GTEST_SKIP() << "no volume to mount can be made here: " << made.output;
  LoopDevice loop(Host("ext.img"));
  BV_NEED_LOOP(loop);
  MakeHostDir("mount point");
  {
    Mount mount(loop.Node(), Host("mount point"));
    if (!mount.Mounted()) GTEST_SKIP() << "a volume cannot be mounted here: " << mount.Why();
    EXPECT_EQ(DriveMapProblem("C=" + loop.Node()), "");
    std::string line;
    EXPECT_EQ(Refusal(loop.Node(), &line), kBusyStatus);
    EXPECT_NE(line.find("the device is mounted on " + Host("mount point") + ";"), std::string::npos)
        << line;
    // The command a user copies gets the blank quoted.
    EXPECT_NE(line.find("umount '" + Host("mount point") + "',"), std::string::npos) << line;
    EXPECT_NE(line.find("udisksctl unmount -b " + loop.Node()), std::string::npos) << line;
  }
}

TEST_F(BlockDeviceRefusalTest, AWholeDiskIsBusyWhileOneOfItsPartitionsIsMounted) {
  ShellResult made = Shell("truncate -s 16M " + Quoted(Host("two.img")) +
                           " && printf 'start=2048, size=8192, type=6\\nstart=10240, type=83\\n' "
                           "| sfdisk -q " +
                           Quoted(Host("two.img")));
  ASSERT_EQ(made.status, 0) << made.output;
  ShellResult partitioned = Shell("losetup -f --show -P " + Quoted(Host("two.img")));
  if (partitioned.status != 0) GTEST_SKIP() << "losetup -P fails here: " << partitioned.output;
  const std::string node = partitioned.output.substr(0, partitioned.output.find('\n'));
  const std::string second = node + "p2";
  struct Detach {
    std::string node;
    ~Detach() { RunShell("losetup -d " + node); }
  } detach{node};
  for (int wait = 0; wait < 50 && access(second.c_str(), F_OK) != 0; ++wait) usleep(20000);
  if (access(second.c_str(), F_OK) != 0) GTEST_SKIP() << "no partition device " << second;
  ShellResult formatted = Shell("mkfs.ext2 -q " + second);
  if (formatted.status != 0) GTEST_SKIP() << "mkfs.ext2 fails here: " << formatted.output;
  MakeHostDir("mnt");
  Mount mount(second, Host("mnt"));
  if (!mount.Mounted()) GTEST_SKIP() << "a volume cannot be mounted here: " << mount.Why();
  std::string line;
  EXPECT_EQ(Refusal(node, &line), kBusyStatus);
  EXPECT_NE(line.find("mounted on " + Host("mnt")), std::string::npos) << line;
  EXPECT_NE(line.find("udisksctl unmount -b " + second), std::string::npos) << line;
}

}  // namespace
}  // namespace bv
