// Reading a long file costs what its clusters cost: its chain is walked once, whatever the
// pieces it is read in, and a chain that loops is found after a walk of its own length, not of
// the volume's. The costs are counted as the table's link look-ups, never timed.
#include "host/disk/fat/fat_chain_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <vector>

#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_tools_fixture.h"
#include "program/status_numbers.h"

namespace bv {
namespace {

constexpr uint32_t kLongChain = 10000;

FatParameters TableParameters(int bits, uint32_t clusterCount) {
  FatParameters p;
  p.fatBits = bits;
  p.clusterCount = clusterCount;
  p.sectorBytes = 512;
  p.reservedSectors = 1;
  p.fatCount = 2;
  const uint64_t linkBytes = (uint64_t{clusterCount} + kFirstCluster) * (bits / 8);
  p.fatSectors = static_cast<uint32_t>((linkBytes + 511) / 512);
  return p;
}

// A FAT16 table whose chain from cluster 2 visits `order` (a run of three, then a jump back,
// and so on), ending with an end mark.
std::vector<uint8_t> TableWithChain(const FatParameters& p, const std::vector<uint32_t>& order) {
  std::vector<uint8_t> bytes(p.TableBytes(), 0);
  for (size_t i = 0; i < order.size(); ++i) {
    Put16(&bytes[order[i] * 2], i + 1 < order.size() ? order[i + 1] : 0xFFFF);
  }
  return bytes;
}

TEST(FatChainMap, AFragmentedChainIsWalkedOnceAndEveryClusterFoundInItsRun) {
  // Runs of one to four clusters, each in a slot of eight clusters of its own, the slots
  // visited out of order (37 steps at a time through 4001 of them).
  std::vector<uint32_t> order;
  for (uint32_t run = 0; order.size() < kLongChain; ++run) {
    const uint32_t slot = run * 37 % 4001;
    for (uint32_t k = 0; k <= run % 4 && order.size() < kLongChain; ++k) {
      order.push_back(100 + slot * 8 + k);
    }
  }
  const FatParameters p = TableParameters(16, 60000);
  FatTable table;
  table.Load(p, TableWithChain(p, order));
  FatChainMap chain;
  ASSERT_TRUE(chain.Map(table, order[0]));
  EXPECT_EQ(chain.Clusters(), kLongChain);
  EXPECT_EQ(table.Lookups(), kLongChain) << "one look-up a cluster";
  EXPECT_LT(chain.Runs().size(), kLongChain / 2) << "consecutive clusters share a run";
  auto clusterAt = [&](uint64_t index) {
    const FatRun& run = chain.RunOf(index);
    EXPECT_LE(run.index, index);
    EXPECT_LT(index, run.index + run.count);
    return run.first + static_cast<uint32_t>(index - run.index);
  };
  for (uint64_t i = 0; i < kLongChain; ++i) ASSERT_EQ(clusterAt(i), order[i]) << i;
  // At any offset, in any order: a reader's ReadAt.
  for (uint64_t i = kLongChain; i-- > 0;)
    ASSERT_EQ(clusterAt(i * 7919 % kLongChain), order[i * 7919 % kLongChain]);
  EXPECT_EQ(table.Lookups(), kLongChain) << "finding a cluster looks nothing up";
}

struct LoopCase {
  const char* what;
  uint32_t lead;  // clusters before the loop
  uint32_t loop;  // clusters in the loop
};

TEST(FatChainMap, ALoopOnAVolumeOfMillionsOfClustersCostsWhatTheChainCosts) {
  // FAT32 with four million clusters: a walk until the chain is longer than the volume would
  // look up four million links.
  const FatParameters p = TableParameters(32, 4000000);
  const LoopCase cases[] = {
      {"a cluster leading to itself", 0, 1},
      {"a loop of three after five", 5, 3},
      {"a long loop after a long lead", 3000, 7000},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes(p.LinkBytes(), 0);
    const uint32_t start = 1000;
    const uint32_t total = c.lead + c.loop;
    for (uint32_t i = 0; i < total; ++i) {
      const uint32_t to = i + 1 < total ? start + i + 1 : start + c.lead;
      Put32(&bytes[(start + i) * 4], to);
    }
    FatTable table;
    table.Load(p, bytes);
    std::vector<uint32_t> clusters;
    EXPECT_FALSE(table.ChainOf(start, &clusters));
    EXPECT_LE(table.Lookups(), 4u * total + 4) << "the walk stops within twice the chain";
    // Every cluster of the loop is reached before the loop is found: freeing it frees them all.
    std::vector<uint32_t> sorted = clusters;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(sorted.size(), total);
  }
}

// A file of 10 000 clusters on a FAT16 volume of 512-byte clusters, laid down by mtools and
// then given backwards (each cluster's data moved so that the chain runs from the last
// cluster to the first, every run one cluster): read in pieces smaller than a cluster's
// multiple, as every reader of a drive reads.
class LongFileTest : public FatScratchTest {
 protected:
  void SetUp() override {
    FatScratchTest::SetUp();
    MustRun("mkfs.fat -C -F 16 -s 1 " + Quoted(Path("disk.img")) + " 16384");
    contents_.resize(size_t{kLongChain} * 512);
    for (size_t i = 0; i < contents_.size(); ++i) {
      contents_[i] = static_cast<char>((i * 13 + i / 512) & 0xFF);
    }
    std::ofstream(Path("long.bin"), std::ios::binary) << contents_;
    MustRun("mcopy -i " + Quoted(Path("disk.img")) + " " + Quoted(Path("long.bin")) +
            " ::LONG.BIN");
  }

  void Open() {
    const int fd = open(Path("disk.img").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    ASSERT_EQ(volume_.Open(fd, 0, static_cast<uint64_t>(st.st_size), true), "");
    bool found = false;
    ASSERT_EQ(volume_.Find(volume_.Root(), "LONG    BIN", &file_, &found), kDosOk);
    ASSERT_TRUE(found);
  }

  // Turns the file's contiguous chain around, on the disk, past the volume's code.
  void Reverse() {
    Open();
    const FatParameters p = volume_.Parameters();
    std::vector<uint32_t> chain;
    ASSERT_TRUE(volume_.Table().ChainOf(file_.FirstCluster(), &chain));
    ASSERT_EQ(chain.size(), kLongChain);
    ASSERT_EQ(chain.back(), chain.front() + kLongChain - 1) << "mtools wrote it in one piece";
    volume_.Close();
    std::fstream disk(Path("disk.img"), std::ios::binary | std::ios::in | std::ios::out);
    auto put = [&](uint64_t at, const void* bytes, size_t size) {
      disk.seekp(static_cast<std::streamoff>(at));
      disk.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    };
    for (uint32_t i = 0; i < kLongChain; ++i) {
      const uint32_t cluster = chain[kLongChain - 1 - i];
      put(p.dataOffset + uint64_t{cluster - kFirstCluster} * 512, &contents_[size_t{i} * 512], 512);
      uint8_t link[2];
      Put16(link, i + 1 < kLongChain ? cluster - 1 : 0xFFFF);
      for (uint32_t copy = 0; copy < p.fatCount; ++copy) {
        put(p.TableOffset() + copy * p.TableBytes() + cluster * 2, link, 2);
      }
    }
    uint8_t first[2];
    Put16(first, chain.back());
    put(file_.offset + kEntryFirstClusterLow, first, 2);
    ASSERT_TRUE(disk.good());
  }

  // The whole file through one chain map and reads of 3000 bytes; the look-ups it took.
  uint64_t ReadWhole(std::string* bytes) {
    const uint64_t before = volume_.Table().Lookups();
    FatChainMap chain;
    volume_.MapChain(file_, &chain);
    uint8_t buffer[3000];
    for (;;) {
      size_t got = 0;
      EXPECT_EQ(volume_.Read(file_, chain, bytes->size(), buffer, sizeof buffer, &got), kDosOk);
      if (got == 0) break;
      bytes->append(reinterpret_cast<const char*>(buffer), got);
    }
    return volume_.Table().Lookups() - before;
  }

  FatVolume volume_;
  FatEntry file_;
  std::string contents_;
};

TEST_F(LongFileTest, ReadingTenThousandClustersInPiecesLooksEachLinkUpOnce) {
  Open();
  std::string bytes;
  EXPECT_EQ(ReadWhole(&bytes), kLongChain);
  EXPECT_TRUE(bytes == contents_);
}

TEST_F(LongFileTest, ABackwardChainOfSingleClustersIsReadAsCheaplyAndRight) {
  Reverse();
  EXPECT_EQ(FsckProblemsOf(Path("disk.img"), 0, ""), "");
  // mtools follows the turned chain to the same bytes: the image is what the test says.
  MustRun("mcopy -n -i " + Quoted(Path("disk.img")) + " ::LONG.BIN " + Quoted(Path("out.bin")));
  std::ifstream out(Path("out.bin"), std::ios::binary);
  ASSERT_TRUE(std::string(std::istreambuf_iterator<char>(out), {}) == contents_);
  Open();
  std::string bytes;
  EXPECT_EQ(ReadWhole(&bytes), kLongChain);
  EXPECT_TRUE(bytes == contents_);
}

}  // namespace
}  // namespace bv
