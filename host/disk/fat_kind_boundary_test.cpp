// The count of clusters alone makes a volume FAT12 or FAT16: 4 084 clusters are FAT12, 4 085
// FAT16, whatever else the boot sector says. mkfs.fat keeps away from the edge, so each volume
// is made a little smaller or larger by its total-sectors field; the file that fills it runs
// to the last cluster, whose table entry lies at the end of what the table's kind holds, and
// fsck.fat and mtools, which tell the kinds apart by the same count, judge the result.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "host/disk/dos_disk.h"
#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_fixture.h"

namespace bv {
namespace {

class FatKindBoundaryTest : public ImageTest {
 protected:
  // Makes the image with mkfs.fat, then sets its total sectors so that it has `clusters`.
  void MakeWithClusters(const std::string& options, int kilobytes, uint32_t clusters) {
    const std::string image = Host("edge.img");
    unlink(image.c_str());
    ShellResult made =
        Shell("mkfs.fat -C " + options + " " + Quoted(image) + " " + std::to_string(kilobytes));
    ASSERT_EQ(made.status, 0) << made.output;
    const FatParameters p = Look();
    const uint64_t overhead = p.dataOffset / p.sectorBytes;
    const uint64_t total = overhead + uint64_t{clusters} * (p.clusterBytes / p.sectorBytes);
    ASSERT_LT(total, 65536u);
    ASSERT_EQ(truncate(image.c_str(), static_cast<off_t>(total * p.sectorBytes)), 0);
    std::fstream out(image, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(kBootTotalSectors16);
    const char field[2] = {static_cast<char>(total & 0xFF), static_cast<char>(total >> 8)};
    out.write(field, 2);
    ASSERT_TRUE(out.good());
  }
  // The volume's parameters as this program reads them.
  FatParameters Look() {
    FatVolume volume;
    const int fd = open(Host("edge.img").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    struct stat st;
    EXPECT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(volume.Open(fd, 0, static_cast<uint64_t>(st.st_size), false), "");
    return volume.Parameters();
  }
};

TEST_F(FatKindBoundaryTest, FourThousandEightyFourClustersAreFat12AndOneMoreFat16) {
  struct Edge {
    const char* options;
    int kilobytes;
    uint32_t clusters;
    int bits;
  };
  const Edge edges[] = {
      {"-F 12 -s 4", 8000, kFat12Limit - 1, 12},
      {"-F 16 -s 1 -R 1 -r 512", 2080, kFat12Limit, 16},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.clusters);
    MakeWithClusters(e.options, e.kilobytes, e.clusters);
    const FatParameters p = Look();
    ASSERT_EQ(p.clusterCount, e.clusters);
    EXPECT_EQ(p.fatBits, e.bits);
    ASSERT_EQ(FsckProblems("edge.img", 0), "") << "the volume as made";
    {
      DosDisk disk("C=" + Host("edge.img"), Host());
      std::string refusal;
      ASSERT_EQ(disk.ImageRefusal(&refusal), 0) << refusal;
      uint32_t free = 0;
      ASSERT_EQ(disk.FreeSpace('C', &free), 0);
      ASSERT_EQ(free, uint64_t{e.clusters} * p.clusterBytes);
      // Every cluster to one file: the last one's entry is written and read.
      std::string all(free, '\0');
      for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>((i / 7 + i) & 0xFF);
      ASSERT_EQ(disk.ReplaceFile("C:\\ALL.BIN", Bytes(all)), 0);
      std::vector<uint8_t> read;
      ASSERT_EQ(disk.ReadFile("C:\\ALL.BIN", &read), 0);
      EXPECT_TRUE(Text(read) == all);
      ASSERT_EQ(disk.FreeSpace('C', &free), 0);
      EXPECT_EQ(free, 0u);
    }
    EXPECT_EQ(FsckProblems("edge.img", 0), "") << "after filling the volume";
    ShellResult listed = Shell("mdir -b -i " + Quoted(Host("edge.img")) + " ::");
    EXPECT_NE(listed.output.find("ALL.BIN"), std::string::npos) << listed.output;
    ShellResult copied =
        Shell("mcopy -n -i " + Quoted(Host("edge.img")) + " ::ALL.BIN " + Quoted(Host("all.out")));
    ASSERT_EQ(copied.status, 0) << copied.output;
    std::string all(uint64_t{e.clusters} * p.clusterBytes, '\0');
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>((i / 7 + i) & 0xFF);
    EXPECT_TRUE(ReadHost("all.out") == all) << "mtools reads another file";
  }
}

}  // namespace
}  // namespace bv
