/*
 * Checks how DosDisk turns host permissions and FAT attributes into a DOS attribute byte, and how
 * its two setters change them. Each test starts from a scratch host directory mapped as C:, alters
 * files behind the disk's back with chmod or an ioctl, then compares what the disk answers. The
 * vfat test builds its own disk on a directory named by the environment, since host modes alone
 * carry no hidden or system bit.
 */
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

class DosAttributesTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    MakeHostDir("c/dir");
    WriteHost("c/file.txt", "x");
    disk_ = std::make_unique<DosDisk>("C=" + Host("c"), Host("c"));
  }
  uint8_t Attributes(const std::string& path) {
    // EXPECT_EQ lets the test run on after an error, so the start value is one that no test
    // expects.
    uint8_t a = 0xFF;
    EXPECT_EQ(disk_->GetAttributes(path, &a), 0) << path;
    return a;
  }
  std::unique_ptr<DosDisk> disk_;
};

TEST_F(DosAttributesTest, AttributesFollowTheOwnersWritePermission) {
  chmod(Host("c/file.txt").c_str(), 0644);
  EXPECT_EQ(Attributes("C:\\FILE.TXT"), 0x20);
  chmod(Host("c/file.txt").c_str(), 0466);  // others may write; the owner may not
  EXPECT_EQ(Attributes("C:\\FILE.TXT"), 0x21);
  EXPECT_EQ(Attributes("C:\\DIR"), 0x10);
  uint8_t a = 0;
  // A missing last component answers 2, a missing directory on the way 3.
  EXPECT_EQ(disk_->GetAttributes("C:\\NONE.TXT", &a), 2);
  EXPECT_EQ(disk_->GetAttributes("C:\\NODIR\\NONE.TXT", &a), 3);
}

TEST_F(DosAttributesTest, ReadOnlyAloneAndArchiveAlone) {
  // Starting from 0666 shows the asymmetry: read-only strips all three write bits (0444), while
  // archive gives back only the owner's (0644).
  chmod(Host("c/file.txt").c_str(), 0666);
  ASSERT_EQ(disk_->SetReadOnlyAlone("C:\\FILE.TXT"), 0);
  EXPECT_EQ(HostMode("c/file.txt"), 0444u);  // every write bit goes
  EXPECT_EQ(Attributes("C:\\FILE.TXT"), 0x21);
  EXPECT_EQ(disk_->ReplaceFile("C:\\FILE.TXT", Bytes("y")), 5);

  ASSERT_EQ(disk_->SetArchiveAlone("C:\\FILE.TXT"), 0);
  EXPECT_EQ(HostMode("c/file.txt"), 0644u);
  EXPECT_EQ(Attributes("C:\\FILE.TXT"), 0x20);
  EXPECT_EQ(disk_->ReplaceFile("C:\\FILE.TXT", Bytes("y")), 0);
  EXPECT_EQ(ReadHost("c/file.txt"), "y");

  EXPECT_EQ(disk_->SetReadOnlyAlone("C:\\NONE.TXT"), 2);
  EXPECT_EQ(disk_->SetArchiveAlone("C:\\NONE.TXT"), 2);
}

// Hidden and system live only where the file system keeps DOS attributes. Runs when
// BOOTVANE_VFAT_DIR names a writable directory on a vfat mount.
TEST_F(DosAttributesTest, HiddenAndSystemOnVfat) {
  const char* vfat = getenv("BOOTVANE_VFAT_DIR");
  if (vfat == nullptr) GTEST_SKIP() << "no vfat directory given (BOOTVANE_VFAT_DIR)";
  DosDisk disk(std::string("V=") + vfat, vfat);
  ASSERT_EQ(disk.ReplaceFile("V:\\HIDDEN.TST", Bytes("x")), 0);
  int fd = open((std::string(vfat) + "/HIDDEN.TST").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  uint32_t fat = ATTR_ARCH | ATTR_HIDDEN | ATTR_SYS;
  EXPECT_EQ(ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &fat), 0);
  close(fd);
  uint8_t a = 0;
  ASSERT_EQ(disk.GetAttributes("V:\\HIDDEN.TST", &a), 0);
  EXPECT_EQ(a, 0x26);
  FindState state;
  FindEntry entry;
  // The file's 0x26 holds restricted bits 0x06; mask 0x20 covers neither, so the search ends with
  // 18, while 0x27 covers both.
  EXPECT_EQ(disk.FindFirst("V:\\HIDDEN.TST", 0x20, &state, &entry), 18);
  EXPECT_EQ(disk.FindFirst("V:\\HIDDEN.TST", 0x27, &state, &entry), 0);
  ASSERT_EQ(disk.SetArchiveAlone("V:\\HIDDEN.TST"), 0);
  ASSERT_EQ(disk.GetAttributes("V:\\HIDDEN.TST", &a), 0);
  EXPECT_EQ(a, 0x20);
  EXPECT_EQ(disk.Delete("V:\\HIDDEN.TST"), 0);
}

}  // namespace
}  // namespace bv
