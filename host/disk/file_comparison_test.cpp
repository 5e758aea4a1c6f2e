// Two files compared byte for byte, on a host directory and on a disk image, with files long
// enough to take several pieces.
#include <string>

#include "host/disk/dos_disk.h"
#include "host/disk/fat/image_fixture.h"

namespace bv {
namespace {

// Runs each test twice, the parameter choosing what stands behind C: a host directory for false, a
// hard disk image for true. Both must give the same answers.
class SameBytesTest : public ImageTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    MakeHostDir("host");
    std::string drive = Host("host");
    if (GetParam()) {
      uint64_t offset = 0;
      MakeImage(ImageKind::kHardDisk16, "disk.img", &offset);
      drive = Host("disk.img");
    }
    disk_ = std::make_unique<DosDisk>("C=" + drive, drive);
    std::string refusal;
    ASSERT_EQ(disk_->ImageRefusal(&refusal), 0) << refusal;
  }
  void Put(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(disk_->ReplaceFile(path, Bytes(bytes)), 0) << path;
  }

  std::unique_ptr<DosDisk> disk_;
};

TEST_P(SameBytesTest, FilesAreTheSameOnlyWhenEveryByteIs) {
  // With pieces of 65536 bytes this makes three full ones and a fourth of 3392. Byte 150000 falls
  // in the third, which starts at 131072, and the last byte in the short fourth, so a comparison
  // that stopped early would miss the change.
  const std::string longText(200000, 'x');  // several pieces
  std::string lateChange = longText;
  lateChange[150000] = 'y';
  std::string lastChange = longText;
  lastChange.back() = 'y';
  struct Case {
    const char* what;
    std::string first, second;
    bool same;
  } cases[] = {
      {"two empty files", "", "", true},
      {"one short text", "REM\r\n", "REM\r\n", true},
      {"one long text", longText, longText, true},
      {"one byte more", longText, longText + "x", false},
      {"one byte less", longText, longText.substr(1), false},
      {"a byte in a later piece", longText, lateChange, false},
      {"the last byte", longText, lastChange, false},
      {"empty and not", "", "x", false},
  };
  for (const Case& c : cases) {
    Put("C:\\FIRST.TXT", c.first);
    Put("C:\\SECOND.TXT", c.second);
    // Starts as the wrong answer, so a call that returns 0 without setting it fails the check.
    bool same = !c.same;
    EXPECT_EQ(disk_->SameBytes("C:\\FIRST.TXT", "C:\\SECOND.TXT", &same), 0) << c.what;
    EXPECT_EQ(same, c.same) << c.what;
    // The swapped order puts the longer or changed file first as well, since the answer must not
    // depend on which path comes first.
    EXPECT_EQ(disk_->SameBytes("C:\\SECOND.TXT", "C:\\FIRST.TXT", &same), 0) << c.what;
    EXPECT_EQ(same, c.same) << c.what << ", the other way";
  }
}

TEST_P(SameBytesTest, AMissingFileIsAnErrorAndTheNullDeviceIsEmpty) {
  Put("C:\\EMPTY.TXT", "");
  Put("C:\\FULL.TXT", "REM\r\n");
  // Starts true so that the check after the failed call proves the result was cleared, not merely
  // left alone.
  bool same = true;
  EXPECT_EQ(disk_->SameBytes("C:\\FULL.TXT", "C:\\GONE.TXT", &same), kFileNotFound);
  EXPECT_FALSE(same);
  EXPECT_EQ(disk_->SameBytes("C:\\GONE.TXT", "C:\\FULL.TXT", &same), kFileNotFound);
  // The null device has no reader and counts as length 0, which matches the empty file; the five
  // bytes of FULL.TXT below do not.
  EXPECT_EQ(disk_->SameBytes("C:\\EMPTY.TXT", "C:\\NUL", &same), 0);
  EXPECT_TRUE(same);
  EXPECT_EQ(disk_->SameBytes("C:\\FULL.TXT", "C:\\NUL", &same), 0);
  EXPECT_FALSE(same);
}

INSTANTIATE_TEST_SUITE_P(Drives, SameBytesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Image" : "Directory"; });

}  // namespace
}  // namespace bv
