// The allocation table on its own: FAT12's packing of two links in three bytes (every byte of
// the table checked against the format, links that straddle a sector edge included, and the
// flush of both their sectors to every copy), FAT32's reserved bits, chains that loop or
// break, and the allocation of free clusters.
#include "host/disk/fat/fat_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "host/disk/fat/image_tools_fixture.h"
#include "program/status_numbers.h"

namespace bv {
namespace {

FatParameters TableParameters(int bits, uint32_t clusterCount, uint32_t fatSectors) {
  FatParameters p;
  p.fatBits = bits;
  p.clusterCount = clusterCount;
  p.sectorBytes = 512;
  p.reservedSectors = 1;
  p.fatCount = 2;
  p.fatSectors = fatSectors;
  return p;
}

// A table whose bytes all differ from their neighbours, so a write that reaches a byte it
// should not shows.
std::vector<uint8_t> PatternBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  return bytes;
}

// The table bytes after a FAT12 link is set, worked out from the format: an even cluster n
// holds the low 12 bits of the two bytes from 3n/2, an odd one the high 12 bits of the two
// bytes from (3n-1)/2.
std::vector<uint8_t> Fat12After(std::vector<uint8_t> bytes, uint32_t n, uint32_t value) {
  const size_t at = n * 3 / 2;
  if (n % 2 == 0) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>((bytes[at + 1] & 0xF0) | (value >> 8));
  } else {
    bytes[at] = static_cast<uint8_t>((bytes[at] & 0x0F) | ((value & 0x0F) << 4));
    bytes[at + 1] = static_cast<uint8_t>(value >> 4);
  }
  return bytes;
}

class FatTableTest : public FatScratchTest {
 protected:
  // An image file holding the table's copies as `bytes`, attached to `io_` for writing.
  void MakeImage(const FatParameters& p, const std::vector<uint8_t>& bytes) {
    const int fd = open(Path("table.img").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> image(p.TableOffset(), 0);
    for (uint32_t copy = 0; copy < p.fatCount; ++copy) {
      image.insert(image.end(), bytes.begin(), bytes.end());
    }
    ASSERT_EQ(pwrite(fd, image.data(), image.size(), 0), static_cast<ssize_t>(image.size()));
    io_.Attach(fd, 0, true);
  }
  void TearDown() override {
    io_.Close();
    FatScratchTest::TearDown();
  }
  // One copy of the table as the image holds it.
  std::vector<uint8_t> CopyOnDisk(const FatParameters& p, uint32_t copy) {
    std::vector<uint8_t> bytes(p.TableBytes());
    EXPECT_EQ(io_.ReadAt(p.TableOffset() + copy * p.TableBytes(), bytes.data(), bytes.size()),
              kDosOk);
    return bytes;
  }

  FatImageIo io_;
};

struct Fat12Case {
  const char* what;
  uint32_t cluster;
  uint32_t value;
  std::set<uint32_t> sectors;  // the table's sectors the link lies in
};

TEST_F(FatTableTest, Fat12LinksArePackedAndFlushedToEveryCopy) {
  const Fat12Case cases[] = {
      {"an even link inside a sector", 4, 0xABC, {0}},
      {"an odd link inside a sector", 5, 0x123, {0}},
      {"the even link before the edge", 340, 0xFFF, {0}},
      {"an odd link across the first edge (bytes 511 and 512)", 341, 0xABC, {0, 1}},
      {"the even link after the edge", 342, 0x7E5, {1}},
      {"an even link across the second edge (bytes 1023 and 1024)", 682, 0x5A7, {1, 2}},
      {"a link set free", 683, 0x000, {2}},
  };
  const FatParameters p = TableParameters(12, 2000, 6);
  const std::vector<uint8_t> before = PatternBytes(p.TableBytes());
  for (const Fat12Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeImage(p, before);
    FatTable table;
    table.Load(p, before);
    const uint32_t previous = table.Next(c.cluster - 1), following = table.Next(c.cluster + 1);
    table.SetNext(c.cluster, c.value);
    EXPECT_EQ(table.Next(c.cluster), c.value);
    EXPECT_EQ(table.Next(c.cluster - 1), previous);
    EXPECT_EQ(table.Next(c.cluster + 1), following);
    const std::vector<uint8_t> expected = Fat12After(before, c.cluster, c.value);
    EXPECT_EQ(table.Bytes(), expected);
    EXPECT_EQ(table.DirtySectors(), c.sectors);
    ASSERT_EQ(table.Flush(io_), kDosOk);
    EXPECT_TRUE(table.DirtySectors().empty());
    EXPECT_EQ(CopyOnDisk(p, 0), expected);
    EXPECT_EQ(CopyOnDisk(p, 1), expected);
    io_.Close();
  }
}

TEST_F(FatTableTest, SectorsStayChangedUntilAFlushSucceeds) {
  const FatParameters p = TableParameters(12, 2000, 6);
  const std::vector<uint8_t> before = PatternBytes(p.TableBytes());
  MakeImage(p, before);
  FatTable table;
  table.Load(p, before);
  table.SetNext(341, 0x456);
  int writes = 0;
  // The second copy's write fails (one write a copy: sectors 0 and 1 are a run), so the first
  // copy is new and the second old.
  io_.SetFaultSeam([&] { return ++writes == 2; });
  EXPECT_EQ(table.Flush(io_), kDiskWriteError);
  EXPECT_EQ(table.DirtySectors(), (std::set<uint32_t>{0, 1}));
  io_.SetFaultSeam(nullptr);
  ASSERT_EQ(table.Flush(io_), kDosOk);
  EXPECT_EQ(CopyOnDisk(p, 0), table.Bytes());
  EXPECT_EQ(CopyOnDisk(p, 1), table.Bytes());
}

TEST_F(FatTableTest, ATableOpenForReadingIsNeverWritten) {
  const FatParameters p = TableParameters(16, 200, 1);
  const std::vector<uint8_t> before = PatternBytes(p.TableBytes());
  MakeImage(p, before);
  io_.Close();
  const int fd = open(Path("table.img").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  io_.Attach(fd, 0, false);
  FatTable table;
  table.Load(p, before);
  table.SetNext(7, 9);
  EXPECT_EQ(table.Flush(io_), kAccessDenied);
  EXPECT_EQ(CopyOnDisk(p, 0), before);
}

TEST(FatTable, Fat32KeepsTheReservedTopBitsOfALink) {
  const FatParameters p = TableParameters(32, 100, 1);
  std::vector<uint8_t> bytes(p.TableBytes(), 0);
  Put32(&bytes[10 * 4], 0xF0000007);
  FatTable table;
  table.Load(p, bytes);
  EXPECT_EQ(table.Next(10), 7u);
  table.SetNext(10, 0xFABCDEF1);
  EXPECT_EQ(Le32(&table.Bytes()[10 * 4]), 0xFABCDEF1u);
  EXPECT_EQ(table.Next(10), 0x0ABCDEF1u);
  EXPECT_TRUE(table.IsEnd(0x0FFFFFF8));
  EXPECT_FALSE(table.IsEnd(0x0FFFFFF7));  // a bad cluster is no end
}

struct ChainCase {
  const char* what;
  uint32_t first;
  bool whole;
  std::vector<uint32_t> clusters;  // for a whole chain
};

TEST(FatTable, ChainsStopAtALoopABreakAndTheVolumesEnd) {
  const FatParameters p = TableParameters(16, 100, 1);
  std::vector<uint8_t> bytes(p.TableBytes(), 0);
  auto link = [&](uint32_t from, uint32_t to) { Put16(&bytes[from * 2], to); };
  link(2, 3);
  link(3, 4);
  link(4, 0xFFFF);  // a whole chain
  link(5, 6);
  link(6, 5);        // a loop
  link(7, 7);        // a cluster leading to itself
  link(8, 9);        // 9 is free
  link(10, 5000);    // past the volume's last cluster
  link(11, 0xFFF7);  // a bad cluster
  const ChainCase cases[] = {
      {"a whole chain", 2, true, {2, 3, 4}},
      {"an empty file", 0, true, {}},
      {"a loop", 5, false, {}},
      {"a cluster leading to itself", 7, false, {}},
      {"a link to a free cluster", 8, false, {}},
      {"a link past the volume", 10, false, {}},
      {"a link to a bad cluster", 11, false, {}},
      {"a first cluster below 2", 1, false, {}},
      {"a first cluster past the volume", 200, false, {}},
  };
  FatTable table;
  table.Load(p, bytes);
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> clusters = {99};
    EXPECT_EQ(table.ChainOf(c.first, &clusters), c.whole);
    if (c.whole) {
      EXPECT_EQ(clusters, c.clusters);
    }
    EXPECT_LE(clusters.size(), 101u);  // memory follows the volume, never a loop
  }
  // Freeing a loop ends too, and frees each of its clusters once.
  const uint32_t free = table.FreeClusters();
  table.FreeChain(5);
  EXPECT_EQ(table.Next(5), 0u);
  EXPECT_EQ(table.Next(6), 0u);
  EXPECT_EQ(table.FreeClusters(), free + 2);
}

TEST(FatTable, AllocationTakesTheNextFreeClusterAndWrapsAround) {
  const FatParameters p = TableParameters(16, 6, 1);  // clusters 2 to 7
  std::vector<uint8_t> bytes(p.TableBytes(), 0);
  Put16(&bytes[2 * 2], 0xFFFF);
  Put16(&bytes[4 * 2], 0xFFFF);
  FatTable table;
  table.Load(p, bytes);
  EXPECT_EQ(table.FreeClusters(), 4u);
  std::vector<uint32_t> taken;
  uint32_t cluster = 0;
  while (table.Allocate(&cluster) == kDosOk) {
    EXPECT_EQ(table.Next(cluster), table.EndMark());
    taken.push_back(cluster);
  }
  EXPECT_EQ(taken, (std::vector<uint32_t>{3, 5, 6, 7}));
  EXPECT_EQ(table.FreeClusters(), 0u);
  EXPECT_EQ(table.Allocate(&cluster), kDiskWriteError);  // the volume is full
  table.SetNext(3, 0);
  ASSERT_EQ(table.Allocate(&cluster), kDosOk);
  EXPECT_EQ(cluster, 3u);
}

}  // namespace
}  // namespace bv
