// The table of a large volume read a piece at a time: opening the volume and listing its root
// read a piece of the table, not all of it; a piece the image cannot give makes the read or the
// check that needed it a read error (never a broken chain, never a damaged disk), and the
// same operation succeeds once the image gives it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_tools_fixture.h"
#include "program/status_numbers.h"

namespace bv {
namespace {

// The bytes this process has read so far, as the kernel counts them.
uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// A FAT32 volume of 512-byte clusters whose table (about 320 KB) is several pieces long, with
// a file of 60 000 clusters whose chain runs through most of them.
class TablePiecesTest : public FatScratchTest {
 protected:
  void SetUp() override {
    FatScratchTest::SetUp();
    MustRun("mkfs.fat -C -F 32 -s 1 " + Quoted(Path("disk.img")) + " 40000");
    contents_.resize(60000 * 512);
    for (size_t i = 0; i < contents_.size(); ++i) contents_[i] = static_cast<char>(i % 251);
    std::ofstream(Path("big.bin"), std::ios::binary) << contents_;
    MustRun("mcopy -i " + Quoted(Path("disk.img")) + " " + Quoted(Path("big.bin")) + " ::BIG.BIN");
    const int fd = open(Path("disk.img").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    const uint64_t before = BytesReadSoFar();
    ASSERT_EQ(volume_.Open(fd, 0, static_cast<uint64_t>(st.st_size), true), "");
    std::vector<FatEntry> root;
    ASSERT_EQ(volume_.List(volume_.Root(), &root), kDosOk);
    openAndList_ = BytesReadSoFar() - before;
    ASSERT_EQ(root.size(), 1u);
    file_ = root[0];
    volume_.SetReadFaultSeam([this] { return ++reads_ == failing_; });
  }

  // Makes the `n`-th read from now fail, and no other.
  void FailRead(int n) {
    reads_ = 0;
    failing_ = n;
  }

  int ReadWhole(std::string* bytes) {
    bytes->assign(contents_.size(), '\0');
    size_t got = 0;
    return volume_.Read(file_, 0, reinterpret_cast<uint8_t*>(bytes->data()), bytes->size(), &got);
  }

  FatVolume volume_;
  FatEntry file_;
  std::string contents_;
  uint64_t openAndList_ = 0;
  int reads_ = 0;
  int failing_ = 0;
};

TEST_F(TablePiecesTest, OpeningAndListingTheRootReadOnePieceOfTheTable) {
  const uint64_t table = volume_.Parameters().LinkBytes();
  ASSERT_GT(table, 256u * 1024);
  EXPECT_LT(openAndList_, 4096 + 64 * 1024 + 4096) << "the boot sector, one piece, the root";
}

TEST_F(TablePiecesTest, APieceTheImageCannotGiveIsAReadErrorUntilItCan) {
  std::string bytes;
  FailRead(1);  // the first read of the file's chain: a piece past the first
  EXPECT_EQ(ReadWhole(&bytes), kDiskReadError);
  FailRead(0);
  EXPECT_EQ(ReadWhole(&bytes), kDosOk);
  EXPECT_TRUE(bytes == contents_);
}

TEST_F(TablePiecesTest, TheCheckOfTheChainsTakesAnUnreadPieceForAReadErrorNotDamage) {
  FailRead(2);  // the root's entries come first, then the table's pieces of the file's chain
  EXPECT_EQ(volume_.CheckChains(), kDiskReadError);
  FailRead(0);
  EXPECT_EQ(volume_.CheckChains(), kDosOk) << "the failed check is not kept";
}

}  // namespace
}  // namespace bv
