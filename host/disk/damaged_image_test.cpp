// Damaged images, made by mkfs.fat and mtools and then damaged by hand as other systems and
// failing disks leave them: overlapping partitions and one outside the image refused at start;
// files cross-linked, a chain that loops, a subdirectory that leads back to its parent or into a
// file, a size field past the chain or short of it refused for writing with every byte of the
// image as it was, the sound files read on; a size field of 4 GB that sizes no buffer; a boot
// sector's table size that sizes no table; a short name that another system wrote in lower
// case replaced in place.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "host/disk/dos_disk.h"
#include "host/disk/drive_map_check.h"
#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_fixture.h"

namespace bv {
namespace {

// The bytes of an image in one read (a byte-wise read of 32 MB is slow under the sanitizers).
std::string ImageBytes(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  bytes.resize(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
  if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) bytes.clear();
  close(fd);
  return bytes;
}

constexpr size_t kFileBytes = 5000;  // three clusters of the 32 MB FAT16 volume (2 KB each)

class DamagedImageTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    MakeImage(ImageKind::kHardDisk16, "hd.img", &offset_);
    WriteHost("autoexec.bat", std::string(kFileBytes, 'a'));
    WriteHost("tav.dat", std::string(kFileBytes, 't'));
    WriteHost("config.sys", "FILES=30\r\n");
    for (const char* command : {"mmd -i %s ::SUB", "mmd -i %s ::SUB/INNER"}) {
      char line[512];
      std::snprintf(line, sizeof line, command, Mtools("hd.img", offset_).c_str());
      ShellResult r = Shell(line);
      ASSERT_EQ(r.status, 0) << r.output;
    }
    for (const char* name : {"autoexec.bat", "tav.dat", "config.sys"}) {
      ShellResult r =
          Shell("mcopy -i " + Mtools("hd.img", offset_) + " " + Quoted(Host(name)) + " ::" + name);
      ASSERT_EQ(r.status, 0) << r.output;
    }
  }

  // The damages of the table below make themselves with these.
 public:
  // A root entry of the volume as it lies on the disk, with its chain and the volume's layout.
  struct Look {
    FatParameters parameters;
    FatEntry entry;
    std::vector<uint32_t> chain;
  };
  // `parent11` names a subdirectory of the root to look in.
  Look LookAt(const std::string& name11, const std::string& parent11 = "") {
    FatVolume volume;
    const int fd = open(Host("hd.img").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(volume.Open(fd, offset_, 31744 * 1024, false), "");
    Look look;
    look.parameters = volume.Parameters();
    bool found = false;
    uint32_t directory = 0;
    if (!parent11.empty()) {
      FatEntry parent;
      EXPECT_EQ(volume.Find(0, parent11, &parent, &found), kDosOk);
      directory = volume.DirectoryOf(parent);
    }
    EXPECT_EQ(volume.Find(directory, name11, &look.entry, &found), kDosOk);
    EXPECT_TRUE(found) << name11;
    volume.Table().ChainOf(look.entry.FirstCluster(), &look.chain);
    return look;
  }
  // Bytes written over the image at an offset in the volume.
  void Patch(uint64_t at, const void* bytes, size_t size) {
    const int fd = open(Host("hd.img").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes, size, static_cast<off_t>(offset_ + at)),
              static_cast<ssize_t>(size));
    close(fd);
  }
  void Patch16(uint64_t at, uint32_t value) {
    uint8_t bytes[2];
    Put16(bytes, value);
    Patch(at, bytes, 2);
  }
  void Patch32(uint64_t at, uint32_t value) {
    uint8_t bytes[4];
    Put32(bytes, value);
    Patch(at, bytes, 4);
  }
  // A FAT16 link, in every copy of the table.
  void SetLink(const FatParameters& p, uint32_t cluster, uint32_t value) {
    for (uint32_t copy = 0; copy < p.fatCount; ++copy) {
      Patch16(p.TableOffset() + copy * p.TableBytes() + cluster * 2, value);
    }
  }

  uint64_t offset_ = 0;
};

TEST_F(DamagedImageTest, AVolumeWhoseChainsRunIntoEachOtherIsRefusedForWritingAndReadOn) {
  struct Damage {
    const char* what;
    std::function<void(DamagedImageTest&, const Look& autoexec, const Look& tav)> make;
  };
  const Damage cases[] = {
      {"AUTOEXEC.BAT's entry starts at TAV.DAT's first cluster",
       [](DamagedImageTest& t, const Look& a, const Look& d) {
         t.Patch16(a.entry.offset + kEntryFirstClusterLow, d.chain[0]);
       }},
      {"AUTOEXEC.BAT's last cluster leads into TAV.DAT",
       [](DamagedImageTest& t, const Look& a, const Look& d) {
         t.SetLink(a.parameters, a.chain.back(), d.chain[0]);
       }},
      {"AUTOEXEC.BAT's last cluster leads back to its first",
       [](DamagedImageTest& t, const Look& a, const Look&) {
         t.SetLink(a.parameters, a.chain.back(), a.chain[0]);
       }},
      {"AUTOEXEC.BAT's size field says 4 GB",
       [](DamagedImageTest& t, const Look& a, const Look&) {
         t.Patch32(a.entry.offset + kEntrySize, 0xFFFFFFF0u);
       }},
      {"AUTOEXEC.BAT's size field is short of its chain",
       [](DamagedImageTest& t, const Look& a, const Look&) {
         t.Patch32(a.entry.offset + kEntrySize, 10);
       }},
      {"a subdirectory's entry leads back to the directory that holds it",
       [](DamagedImageTest& t, const Look&, const Look&) {
         const Look sub = t.LookAt("SUB        ");
         const Look inner = t.LookAt("INNER      ", "SUB        ");
         t.Patch16(inner.entry.offset + kEntryFirstClusterLow, sub.entry.FirstCluster());
       }},
      {"a subdirectory starts at TAV.DAT's first cluster",
       [](DamagedImageTest& t, const Look&, const Look& d) {
         const Look sub = t.LookAt("SUB        ");
         t.Patch16(sub.entry.offset + kEntryFirstClusterLow, d.chain[0]);
       }},
      {"AUTOEXEC.BAT's chain leads to a free cluster",
       [](DamagedImageTest& t, const Look& a, const Look&) {
         t.SetLink(a.parameters, a.chain[0], a.parameters.clusterCount + 1);
       }},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    SetUp();
    const Look autoexec = LookAt("AUTOEXECBAT");
    const Look tav = LookAt("TAV     DAT");
    ASSERT_EQ(autoexec.chain.size(), 3u);
    d.make(*this, autoexec, tav);
    EXPECT_NE(FsckProblems("hd.img", offset_), "") << "the damage is one fsck.fat finds";
    const std::string before = ImageBytes(Host("hd.img"));
    {
      DosDisk disk("C=" + Host("hd.img"), "/");
      std::string refusal;
      ASSERT_EQ(disk.ImageRefusal(&refusal), 0) << refusal;
      // Reading goes on: TAV.DAT is whole, whatever AUTOEXEC.BAT's entry says.
      std::vector<uint8_t> bytes;
      ASSERT_EQ(disk.ReadFile("C:\\TAV.DAT", &bytes), 0);
      EXPECT_EQ(Text(bytes), std::string(kFileBytes, 't'));
      // Every change is refused, the one that touches no damaged file as well.
      EXPECT_EQ(disk.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("@ECHO OFF\r\n")), kDamagedDisk);
      EXPECT_EQ(disk.ReplaceFile("C:\\CONFIG.SYS", Bytes("FILES=40\r\n")), kDamagedDisk);
      EXPECT_EQ(disk.ReplaceFile("C:\\NEW.TXT", Bytes("new")), kDamagedDisk);
      EXPECT_EQ(disk.Delete("C:\\AUTOEXEC.BAT"), kDamagedDisk);
      EXPECT_EQ(disk.MakeDirectory("C:\\TAV"), kDamagedDisk);
      EXPECT_EQ(disk.Rename("C:\\CONFIG.SYS", "C:\\CONFIG.OLD"), kDamagedDisk);
    }
    EXPECT_EQ(ImageBytes(Host("hd.img")) == before, true) << "no byte of the image changed";
  }
}

TEST_F(DamagedImageTest, TheSoundVolumeIsWrittenAsBefore) {
  // The control of the test above: the same changes on the volume before its damage.
  {
    DosDisk disk("C=" + Host("hd.img"), "/");
    EXPECT_EQ(disk.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("@ECHO OFF\r\n")), 0);
    EXPECT_EQ(disk.ReplaceFile("C:\\NEW.TXT", Bytes("new")), 0);
    EXPECT_EQ(disk.MakeDirectory("C:\\TAV"), 0);
    EXPECT_EQ(disk.Rename("C:\\CONFIG.SYS", "C:\\CONFIG.OLD"), 0);
  }
  EXPECT_EQ(FsckProblems("hd.img", offset_), "");
}

TEST_F(DamagedImageTest, ASizeFieldOf4GbSizesNoBuffer) {
  const Look autoexec = LookAt("AUTOEXECBAT");
  Patch32(autoexec.entry.offset + kEntrySize, 0xFFFFFFF0u);
  const uint64_t chainBytes = uint64_t{autoexec.chain.size()} * autoexec.parameters.clusterBytes;
  DosDisk disk("C=" + Host("hd.img"), "/");
  uint32_t size = 0;
  ASSERT_EQ(disk.FileSize("C:\\AUTOEXEC.BAT", &size), 0);
  EXPECT_EQ(size, chainBytes) << "the size a reader may allocate is what the chain holds";
  // The file is damaged: reading it fails whole, never with the bytes of other files.
  std::vector<uint8_t> bytes;
  EXPECT_EQ(disk.ReadFile("C:\\AUTOEXEC.BAT", &bytes), kDiskReadError);
  EXPECT_TRUE(bytes.empty());
  EXPECT_LT(bytes.capacity(), 1u << 20) << "no buffer grew toward 4 GB";
}

TEST_F(DamagedImageTest, ALowerCaseShortNameIsReplacedInItsOwnEntry) {
  const Look autoexec = LookAt("AUTOEXECBAT");
  Patch(autoexec.entry.offset + kEntryName, "autoexecbat", kEntryNameBytes);
  const std::string tavBefore =
      Shell("mtype -i " + Mtools("hd.img", offset_) + " ::TAV.DAT").output;
  {
    DosDisk disk("C=" + Host("hd.img"), "/");
    ASSERT_EQ(disk.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("@ECHO OFF\r\n")), 0);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(disk.ReadFile("C:\\AUTOEXEC.BAT", &bytes), 0);
    EXPECT_EQ(Text(bytes), "@ECHO OFF\r\n");
  }
  EXPECT_EQ(FsckProblems("hd.img", offset_), "") << "no second entry of the name";
  FatVolume volume;
  ASSERT_EQ(
      volume.Open(open(Host("hd.img").c_str(), O_RDONLY | O_CLOEXEC), offset_, 31744 * 1024, false),
      "");
  std::vector<FatEntry> root;
  ASSERT_EQ(volume.List(0, &root), kDosOk);
  int named = 0;
  for (const FatEntry& e : root) named += e.name == "AUTOEXEC.BAT" ? 1 : 0;
  EXPECT_EQ(named, 1);
  EXPECT_EQ(Shell("mtype -i " + Mtools("hd.img", offset_) + " ::TAV.DAT").output, tavBefore);
}

class DamagedTableTest : public ImageTest {};

TEST_F(DamagedTableTest, OverlappingPartitionsAndOnesOutsideTheImageAreRefusedAtStart) {
  uint64_t offset = 0;
  struct Case {
    const char* what;
    uint32_t start, sectors;  // partition 2, written into the table by hand
    std::string value, problem;
  };
  const std::vector<Case> cases = {
      {"partition 2 lies inside partition 1", 10000, 1000, "",
       "partition 1 overlaps partition 2 (the partition table is damaged)"},
      {"partition 2 named, inside partition 1", 10000, 1000, "@2",
       "partition 2 overlaps partition 1 (the partition table is damaged)"},
      {"partition 2 is partition 1's last sector", 65535, 1, "",
       "partition 1 overlaps partition 2 (the partition table is damaged)"},
      {"partition 2 lies past the image's end", 70000, 100, "@2",
       "partition 2 reaches beyond the end of the image"},
      {"partition 2 runs past the image's end", 60000, 8000, "@2",
       "partition 2 reaches beyond the end of the image"},
      {"partition 2 holds the partition table", 0, 100, "@2",
       "partition 2 overlaps the partition table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeImage(ImageKind::kHardDisk16, "hd.img", &offset);
    uint8_t entry[kMbrEntryBytes] = {};
    entry[kPartitionType] = kPartitionFat16;
    Put32(entry + kPartitionStart, c.start);
    Put32(entry + kPartitionSectors, c.sectors);
    const int fd = open(Host("hd.img").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, entry, sizeof entry, kMbrPartitionTable + kMbrEntryBytes), 16);
    close(fd);
    const std::string before = ImageBytes(Host("hd.img"));
    const std::string value = Host("hd.img") + c.value;
    const std::string line = "BOOTVANE_DRIVES entry \"C=" + value + "\": " + c.problem;
    EXPECT_EQ(DriveMapProblem("C=" + value), line);
    std::string refusal;
    EXPECT_EQ(DosDisk("C=" + value, "/").ImageRefusal(&refusal), kUnusableSettingStatus);
    EXPECT_EQ(refusal, line);
    EXPECT_EQ(ImageBytes(Host("hd.img")) == before, true);
    unlink(Host("hd.img").c_str());
  }
}

TEST_F(DamagedTableTest, ABootSectorsTableSizeSizesNoTable) {
  // A table size that leaves the volume no room is a damaged boot sector.
  ASSERT_EQ(Shell("mkfs.fat -C -F 12 " + Quoted(Host("floppy.img")) + " 1440").status, 0);
  {
    const int fd = open(Host("floppy.img").c_str(), O_WRONLY | O_CLOEXEC);
    uint8_t huge[2];
    Put16(huge, 0xFFFF);
    ASSERT_EQ(pwrite(fd, huge, 2, kBootFatSectors16), 2);
    close(fd);
  }
  EXPECT_EQ(DriveMapProblem("A=" + Host("floppy.img")),
            "BOOTVANE_DRIVES entry \"A=" + Host("floppy.img") +
                "\": its boot sector is damaged (no room for data)");
  // One that fits but is far larger than its clusters need: only the links are read.
  ASSERT_EQ(Shell("mkfs.fat -C -F 16 " + Quoted(Host("super.img")) + " 32768").status, 0);
  {
    const int fd = open(Host("super.img").c_str(), O_WRONLY | O_CLOEXEC);
    uint8_t size[2];
    Put16(size, 20000);  // two copies of 10 MB in a 32 MB volume
    ASSERT_EQ(pwrite(fd, size, 2, kBootFatSectors16), 2);
    close(fd);
  }
  FatVolume volume;
  ASSERT_EQ(
      volume.Open(open(Host("super.img").c_str(), O_RDONLY | O_CLOEXEC), 0, 32768 * 1024, false),
      "");
  const FatParameters& p = volume.Parameters();
  EXPECT_EQ(p.TableBytes(), 20000u * 512);
  EXPECT_EQ(volume.Table().Bytes().size(), p.LinkBytes());
  EXPECT_LE(p.LinkBytes(), (uint64_t{p.clusterCount} + 2) * 2 + p.sectorBytes);
  EXPECT_LT(volume.Table().Bytes().size(), p.TableBytes() / 100);
}

}  // namespace
}  // namespace bv
