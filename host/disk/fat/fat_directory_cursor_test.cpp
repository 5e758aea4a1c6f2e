// A directory read through its cursor: every entry mdir lists, in its order, with the long
// names that belong to it (also those whose pieces lie in the cluster before their entry), and
// each cluster read only once the first entry in it is asked for, so that a search of a long
// directory holds one cluster of it.
#include "host/disk/fat/fat_directory_cursor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_tools_fixture.h"
#include "program/status_numbers.h"

namespace bv {
namespace {

// An entry as mdir shows it: the short name, and whether a long name goes with it.
struct Shown {
  std::string name;
  bool longName = false;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << s.name << (s.longName ? " (long name)" : "");
}

// A FAT32 volume of 512-byte clusters (16 slots each) whose SUB holds files with long names
// (three slots each) and with short ones, mixed, and the gaps that deleting some of them left.
class FatDirectoryCursorTest : public FatScratchTest {
 protected:
  void SetUp() override {
    FatScratchTest::SetUp();
    MustRun("mkfs.fat -C -F 32 -s 1 " + Image() + " 40000");
    MustRun("mmd -i " + Image() + " ::SUB");
    MustRun("mkdir " + Quoted(Path("files")));
    std::string copied;
    for (int i = 10; i < 70; ++i) {
      const std::string longName = "a long name " + std::to_string(i) + ".txt";
      const std::string shortName = "S" + std::to_string(i) + ".TXT";
      for (const std::string& name : {longName, shortName}) {
        if (name == shortName && i % 3 != 0) continue;
        std::ofstream(Path("files/" + name)) << name;
        copied += " " + Quoted(Path("files/" + name));
      }
    }
    MustRun("mcopy -i " + Image() + copied + " ::SUB");
    MustRun("mdel -i " + Image() +
            " '::SUB/a long name 20.txt' ::SUB/S33.TXT '::SUB/a long name "
            "41.txt'");

    const int fd = open(Path("disk.img").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    ASSERT_EQ(volume_.Open(fd, 0, static_cast<uint64_t>(st.st_size), false), "");
    FatEntry sub;
    bool found = false;
    ASSERT_EQ(volume_.Find(volume_.Root(), "SUB        ", &sub, &found), kDosOk);
    ASSERT_TRUE(found);
    sub_ = volume_.DirectoryOf(sub);
    ASSERT_TRUE(volume_.Table().ChainOf(sub_, &chain_));
    ASSERT_GT(chain_.size(), 5u);
  }

  std::string Image() const { return Quoted(Path("disk.img")); }

  // The entries of SUB as mdir lists them.
  std::vector<Shown> MdirListing() {
    const ShellResult listed = RunShell("mdir -i " + Image() + " ::SUB");
    EXPECT_EQ(listed.status, 0) << listed.output;
    std::vector<Shown> shown;
    std::istringstream lines(listed.output);
    const std::regex entry(R"(^(\S+) +(\S{1,3})? +(<DIR>|\d+) +\S+ +\S+ *(.*)$)");
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
      if (!std::regex_match(line, m, entry) || line.rfind("Directory", 0) == 0) continue;
      shown.push_back(
          {m[1].str() + (m[2].length() > 0 ? "." + m[2].str() : ""), m[4].length() > 0});
    }
    return shown;
  }

  // Where an image offset lies in SUB's chain: the cluster's place in it.
  size_t ClusterIndex(uint64_t offset) const {
    const FatParameters& p = volume_.Parameters();
    const uint32_t cluster = static_cast<uint32_t>((offset - p.dataOffset) / p.clusterBytes + 2);
    return static_cast<size_t>(std::find(chain_.begin(), chain_.end(), cluster) - chain_.begin());
  }

  FatVolume volume_;
  uint32_t sub_ = 0;
  std::vector<uint32_t> chain_;
};

TEST_F(FatDirectoryCursorTest, EveryEntryComesWithItsLongNameAClusterReadAtATime) {
  const std::vector<Shown> expected = MdirListing();
  ASSERT_GT(expected.size(), 60u);

  FatDirectoryCursor cursor;
  ASSERT_EQ(cursor.Open(volume_, sub_), kDosOk);
  int reads = 0;
  volume_.SetReadFaultSeam([&reads] {
    ++reads;
    return false;
  });
  std::vector<Shown> seen;
  bool longNameBeforeItsCluster = false;
  FatEntry entry;
  int error;
  while ((error = cursor.Next(&entry)) == kDosOk) {
    const size_t cluster = ClusterIndex(entry.offset);
    ASSERT_LT(cluster, chain_.size()) << entry.name;
    EXPECT_EQ(reads, static_cast<int>(cluster) + 1)
        << entry.name << ": the clusters up to this entry's, each read once, none after it";
    for (uint64_t piece : entry.longName) {
      longNameBeforeItsCluster = longNameBeforeItsCluster || ClusterIndex(piece) != cluster;
    }
    seen.push_back({entry.name, !entry.longName.empty()});
  }
  EXPECT_EQ(error, kNoMoreFiles);
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(longNameBeforeItsCluster) << "no long name runs across a cluster's end here";
  EXPECT_EQ(cursor.Next(&entry), kNoMoreFiles) << "the end stays the end";
}

TEST_F(FatDirectoryCursorTest, AClusterTheImageCannotGiveEndsTheDirectoryWithTheReadError) {
  FatDirectoryCursor cursor;
  ASSERT_EQ(cursor.Open(volume_, sub_), kDosOk);
  int reads = 0;
  volume_.SetReadFaultSeam([&reads] { return ++reads == 3; });
  FatEntry entry;
  std::vector<size_t> clusters;
  int error;
  while ((error = cursor.Next(&entry)) == kDosOk) clusters.push_back(ClusterIndex(entry.offset));
  EXPECT_EQ(error, kDiskReadError);
  ASSERT_FALSE(clusters.empty());
  EXPECT_EQ(clusters.back(), 1u) << "the entries of the first two clusters came before it";
  EXPECT_EQ(cursor.Next(&entry), kNoMoreFiles) << "nothing comes after the error";
}

}  // namespace
}  // namespace bv
