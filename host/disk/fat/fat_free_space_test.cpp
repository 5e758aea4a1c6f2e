// A volume's free space: FAT32's FSInfo count is shown as it is while this program has changed
// nothing, so that opening a volume counts no table; a count FSInfo does not give (unknown, or
// past the volume) is made from the table; and the first change writes the table's own exact
// count back, which fsck.fat finds right.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_tools_fixture.h"
#include "program/status_numbers.h"

namespace bv {
namespace {

class FreeSpaceTest : public FatScratchTest {
 protected:
  void SetUp() override {
    FatScratchTest::SetUp();
    MustRun("mkfs.fat -C -F 32 -s 1 " + Image() + " 40000");
    std::ofstream(Path("file.bin"), std::ios::binary) << std::string(5000, 'x');
    MustRun("mcopy -i " + Image() + " " + Quoted(Path("file.bin")) + " ::FILE.BIN");
    Open();
    fsInfoCount_ = uint64_t{volume_->Parameters().fsInfoSector} * 512 + kFsInfoFreeCount;
    ASSERT_EQ(volume_->Parameters().fatBits, 32);
    ASSERT_NE(volume_->Parameters().fsInfoSector, 0u);
    exact_ = volume_->Table().FreeClusters();
    volume_.reset();
  }

  std::string Image() const { return Quoted(Path("disk.img")); }
  void Open() {
    volume_ = std::make_unique<FatVolume>();
    const int fd = open(Path("disk.img").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    ASSERT_EQ(volume_->Open(fd, 0, static_cast<uint64_t>(st.st_size), true), "");
  }
  uint32_t FsInfoCount() {
    uint8_t bytes[4] = {};
    std::ifstream in(Path("disk.img"), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(fsInfoCount_));
    in.read(reinterpret_cast<char*>(bytes), 4);
    EXPECT_TRUE(in.good());
    return Le32(bytes);
  }
  void SetFsInfoCount(uint32_t count) {
    uint8_t bytes[4];
    Put32(bytes, count);
    std::fstream out(Path("disk.img"), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(fsInfoCount_));
    out.write(reinterpret_cast<const char*>(bytes), 4);
    ASSERT_TRUE(out.good());
  }

  std::unique_ptr<FatVolume> volume_;
  uint64_t fsInfoCount_ = 0;
  uint32_t exact_ = 0;  // the free clusters the table holds
};

struct ShownCase {
  const char* what;
  bool stale;  // FSInfo's count is put to `fsInfo` first
  uint32_t fsInfo;
  bool counted;     // the table is counted to show it
  bool exactShown;  // else fsInfo is shown
};

TEST_F(FreeSpaceTest, FsInfoIsShownWhereItCanBeTrueAndTheTableCountedWhereNot) {
  const ShownCase cases[] = {
      {"as mtools left it", false, 0, false, true},
      {"a count FSInfo holds of its own", true, 1234, false, false},
      {"an unknown count", true, 0xFFFFFFFF, true, true},
      {"a count past the volume", true, 90000000, true, true},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stale) SetFsInfoCount(c.fsInfo);
    Open();
    const uint32_t clusterBytes = volume_->Parameters().clusterBytes;
    EXPECT_EQ(volume_->Table().Lookups(), 0u) << "opening looks no link up";
    EXPECT_EQ(volume_->FreeBytes(), uint64_t{c.exactShown ? exact_ : c.fsInfo} * clusterBytes);
    EXPECT_EQ(volume_->Table().FreeClustersCounted(), c.counted);
    volume_.reset();
  }
}

TEST_F(FreeSpaceTest, TheFirstChangeWritesTheTablesExactCountToFsInfo) {
  SetFsInfoCount(1234);
  Open();
  FatEntry file;
  bool found = false;
  ASSERT_EQ(volume_->Find(volume_->Root(), "FILE    BIN", &file, &found), kDosOk);
  ASSERT_TRUE(found);
  ASSERT_EQ(volume_->Remove(file), kDosOk);
  const uint32_t clusterBytes = volume_->Parameters().clusterBytes;
  const uint32_t freed = (5000 + clusterBytes - 1) / clusterBytes;
  EXPECT_EQ(volume_->FreeBytes(), uint64_t{exact_ + freed} * clusterBytes);
  volume_.reset();
  EXPECT_EQ(FsInfoCount(), exact_ + freed);
  EXPECT_EQ(FsckProblemsOf(Path("disk.img"), 0, ""), "");
}

}  // namespace
}  // namespace bv
