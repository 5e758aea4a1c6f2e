// A FAT volume read and written directly, on images mkfs.fat makes and mtools fills, every
// change checked by fsck.fat and read back by mtools: a FAT12 chain across the table's sector
// edges, chains that loop or break (reads fail, never hang), a subdirectory that grows by a
// cluster when its slots are full, and a fixed root that is full.
#include "host/disk/fat/fat_volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "host/disk/fat/image_tools_fixture.h"
#include "program/status_numbers.h"

namespace bv {
namespace {

constexpr uint8_t kArchive = 0x20;

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 509) & 0xFF);
  return bytes;
}

// The bytes of a file to be written, given from `*at` on.
FatByteSource SourceOf(const std::string& bytes, size_t* at) {
  return [&bytes, at](uint8_t* buffer, size_t size, size_t* got) {
    *got = std::min(size, bytes.size() - *at);
    std::memcpy(buffer, bytes.data() + *at, *got);
    *at += *got;
    return kDosOk;
  };
}

// Writes `bytes` as a new file `name11` of a directory, as a write of the disk does: the
// contents to new clusters, a free slot, then the switch.
int WriteNewFile(FatVolume& volume, uint32_t directory, const std::string& name11,
                 const std::string& bytes, uint64_t* slot) {
  size_t at = 0;
  std::vector<FatSwitch> switches(1);
  FatSwitch& s = switches[0];
  if (int error = volume.WriteChain(SourceOf(bytes, &at), &s.chain)) return error;
  if (int error = volume.FreeSlot(directory, {}, slot)) {
    volume.ReleaseChain(s.chain);
    return error;
  }
  s.offset = *slot;
  if (int error = volume.ReadSlot(s.offset, s.before)) return error;
  FatVolume::FillEntry(s.after, name11, kArchive, FatStamp{}, s.chain.first, s.chain.size);
  return volume.Switch(&switches);
}

// A whole file through Read; the error of the first read that fails.
int ReadWhole(const FatVolume& volume, const FatEntry& file, std::string* bytes) {
  bytes->clear();
  uint8_t buffer[3000];  // not a multiple of a cluster, so reads start inside clusters
  for (;;) {
    size_t got = 0;
    if (int error = volume.Read(file, bytes->size(), buffer, sizeof buffer, &got)) return error;
    if (got == 0) return kDosOk;
    bytes->append(reinterpret_cast<const char*>(buffer), got);
  }
}

class FatVolumeTest : public FatScratchTest {
 protected:
  // Makes the image with mkfs.fat and its options, and opens it as `volume_`.
  void Make(const std::string& options, const std::string& kilobytes) {
    volume_.reset();
    unlink(Path("disk.img").c_str());  // mkfs.fat -C makes a new file
    MustRun("mkfs.fat -C " + options + " " + Quoted(Path("disk.img")) + " " + kilobytes);
    Reopen();
  }
  void Reopen() {
    volume_ = std::make_unique<FatVolume>();
    const int fd = open(Path("disk.img").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    ASSERT_EQ(volume_->Open(fd, 0, static_cast<uint64_t>(st.st_size), true), "");
  }
  FatVolume& volume() { return *volume_; }
  std::string Image() const { return Quoted(Path("disk.img")); }
  std::string Fsck() const { return FsckProblemsOf(Path("disk.img"), 0, ""); }

  // A file mtools copies out of the image.
  std::string MtoolsRead(const std::string& dosPath) {
    const std::string out = Path("out");
    unlink(out.c_str());
    ShellResult r =
        RunShell("mcopy -n -i " + Image() + " " + Quoted("::" + dosPath) + " " + Quoted(out));
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The bytes of the image at a volume offset, read past the volume's own code.
  std::vector<uint8_t> ImageBytes(uint64_t offset, size_t size) {
    std::vector<uint8_t> bytes(size);
    std::ifstream in(Path("disk.img"), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    EXPECT_TRUE(in.good());
    return bytes;
  }
  void PutImageBytes(uint64_t offset, const std::vector<uint8_t>& bytes) {
    std::fstream out(Path("disk.img"), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }

  void ExpectCopiesEqual(const FatParameters& p) {
    EXPECT_EQ(ImageBytes(p.TableOffset(), p.TableBytes()),
              ImageBytes(p.TableOffset() + p.TableBytes(), p.TableBytes()))
        << "the two copies of the table differ";
  }

  // A FAT16 volume of 2 KB clusters holding a file of three clusters, THREE.BIN, and a
  // subdirectory SUB with a file, written by mtools; the volume is closed.
  void MakeFat16WithFiles() {
    Make("-F 16 -s 4", "16384");
    volume_.reset();
    std::ofstream(Path("three.bin"), std::ios::binary) << Pattern(5000);
    MustRun("mcopy -i " + Image() + " " + Quoted(Path("three.bin")) + " ::THREE.BIN");
    MustRun("mmd -i " + Image() + " ::SUB");
    MustRun("mcopy -i " + Image() + " " + Quoted(Path("three.bin")) + " ::SUB/INNER.BIN");
  }

  // Sets a FAT16 cluster's link in every copy of the table on the disk, past the volume's code.
  void SetLinkOnDisk(const FatParameters& p, uint32_t cluster, uint32_t link) {
    std::vector<uint8_t> bytes(2);
    Put16(bytes.data(), link);
    for (uint32_t copy = 0; copy < p.fatCount; ++copy) {
      PutImageBytes(p.TableOffset() + copy * p.TableBytes() + cluster * 2, bytes);
    }
  }

  FatEntry Entry(uint32_t directory, const std::string& name11) {
    FatEntry entry;
    bool found = false;
    EXPECT_EQ(volume().Find(directory, name11, &entry, &found), kDosOk);
    EXPECT_TRUE(found) << name11;
    return entry;
  }

  std::unique_ptr<FatVolume> volume_;
};

TEST_F(FatVolumeTest, AFat12ChainAcrossTheTablesSectorEdgesIsWrittenReadAndFreed) {
  Make("-F 12", "1440");  // one sector a cluster, a table of nine sectors
  const FatParameters p = volume().Parameters();
  ASSERT_EQ(p.fatBits, 12);
  ASSERT_EQ(p.clusterBytes, 512u);
  const uint64_t freeBefore = volume().FreeBytes();
  // 700 clusters from cluster 2: the links of 341 (bytes 511 and 512 of the table) and of
  // 682 (bytes 1023 and 1024) each straddle two sectors.
  const std::string big = Pattern(700 * 512 - 100);
  uint64_t slot = 0;
  ASSERT_EQ(WriteNewFile(volume(), volume().Root(), "BIG     BIN", big, &slot), kDosOk);
  std::vector<uint32_t> chain;
  ASSERT_TRUE(volume().Table().ChainOf(Entry(0, "BIG     BIN").FirstCluster(), &chain));
  ASSERT_EQ(chain.size(), 700u);
  ASSERT_EQ(chain[339], 341u);
  ASSERT_EQ(chain[680], 682u);
  volume_.reset();

  EXPECT_EQ(Fsck(), "");
  ExpectCopiesEqual(p);
  EXPECT_EQ(MtoolsRead("BIG.BIN"), big);
  Reopen();
  std::string read;
  ASSERT_EQ(ReadWhole(volume(), Entry(0, "BIG     BIN"), &read), kDosOk);
  EXPECT_EQ(read, big);

  // Replaced by a file of one cluster: the former chain, straddling links and all, is freed in
  // both copies.
  const FatEntry former = Entry(0, "BIG     BIN");
  std::vector<FatSwitch> switches(1);
  FatSwitch& s = switches[0];
  const std::string small = "one cluster";
  size_t given = 0;
  ASSERT_EQ(volume().WriteChain(SourceOf(small, &given), &s.chain), kDosOk);
  s.offset = former.offset;
  std::memcpy(s.before, former.raw, sizeof s.before);
  FatVolume::FillReplacingEntry(s.after, former, "BIG     BIN", kArchive, FatStamp{}, s.chain.first,
                                s.chain.size);
  s.formerFirst = former.FirstCluster();
  ASSERT_EQ(volume().Switch(&switches), kDosOk);
  EXPECT_EQ(volume().FreeBytes(), freeBefore - 512);
  volume_.reset();
  EXPECT_EQ(Fsck(), "");
  ExpectCopiesEqual(p);
  EXPECT_EQ(MtoolsRead("BIG.BIN"), small);
}

// How a test damages a chain: the cluster whose link is set, found from the file's or the
// directory's own chain, and the link it is given.
struct Damage {
  const char* what;
  bool directory;  // the subdirectory's chain, else the file's
  size_t index;    // the cluster of the chain whose link is set
  int target;      // the link: an index of the chain, or one of the values below
  int error;       // what reading the file or listing the directory answers
};
constexpr int kFree = -1, kPastTheVolume = -2, kEnd = -3;

TEST_F(FatVolumeTest, ReadsOfALoopingOrBrokenChainFailCleanly) {
  const Damage cases[] = {
      {"the file's last cluster leads back to its first", false, 2, 0, kDiskReadError},
      {"the file's first cluster leads to itself", false, 0, 0, kDiskReadError},
      {"the file's chain leads to a free cluster", false, 0, kFree, kDiskReadError},
      {"the file's chain leads past the volume", false, 1, kPastTheVolume, kDiskReadError},
      {"the file's chain ends before its size", false, 1, kEnd, kDiskReadError},
      {"the directory's cluster leads to itself", true, 0, 0, kPathNotFound},
      {"the directory's chain leads to a free cluster", true, 0, kFree, kPathNotFound},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    MakeFat16WithFiles();
    Reopen();
    const FatParameters p = volume().Parameters();
    const FatEntry damaged = Entry(0, d.directory ? "SUB        " : "THREE   BIN");
    std::vector<uint32_t> chain;
    ASSERT_TRUE(volume().Table().ChainOf(damaged.FirstCluster(), &chain));
    ASSERT_EQ(chain.size(), d.directory ? 1u : 3u);
    const uint32_t lastCluster = p.clusterCount + 1;
    ASSERT_EQ(volume().Table().Next(lastCluster), 0u) << "the volume's last cluster is free";
    const uint32_t link = d.target == kFree            ? lastCluster
                          : d.target == kPastTheVolume ? p.clusterCount + 2
                          : d.target == kEnd           ? 0xFFFF
                                                       : chain[static_cast<size_t>(d.target)];
    volume_.reset();
    SetLinkOnDisk(p, chain[d.index], link);
    EXPECT_NE(Fsck(), "") << "the damage is one fsck.fat finds";

    Reopen();
    const FatEntry entry = Entry(0, d.directory ? "SUB        " : "THREE   BIN");
    const uint64_t freeBytes = volume().FreeBytes();
    if (d.directory) {
      std::vector<FatEntry> entries;
      EXPECT_EQ(volume().List(volume().DirectoryOf(entry), &entries), d.error);
      FatEntry inner;
      bool found = true;
      EXPECT_EQ(volume().Find(volume().DirectoryOf(entry), "INNER   BIN", &inner, &found), d.error);
      EXPECT_FALSE(found);
      uint64_t slot = 0;
      EXPECT_EQ(volume().FreeSlot(volume().DirectoryOf(entry), {}, &slot), d.error);
      EXPECT_EQ(volume().FreeBytes(), freeBytes) << "a damaged directory never grows";
    } else {
      std::string read;
      EXPECT_EQ(ReadWhole(volume(), entry, &read), d.error);
      EXPECT_EQ(read, "");
    }
    // The rest of the volume reads on.
    std::vector<FatEntry> root;
    EXPECT_EQ(volume().List(0, &root), kDosOk);
    EXPECT_EQ(root.size(), 2u);
    volume_.reset();
  }
}

TEST_F(FatVolumeTest, AFileWhoseChainLoopsIsRemovedWhole) {
  MakeFat16WithFiles();
  Reopen();
  const FatParameters p = volume().Parameters();
  const uint64_t freeBytes = volume().FreeBytes();
  std::vector<uint32_t> chain;
  ASSERT_TRUE(volume().Table().ChainOf(Entry(0, "THREE   BIN").FirstCluster(), &chain));
  ASSERT_EQ(chain.size(), 3u);
  volume_.reset();
  SetLinkOnDisk(p, chain[2], chain[0]);  // the last cluster leads back to the first
  Reopen();
  ASSERT_EQ(volume().Remove(Entry(0, "THREE   BIN")), kDosOk);
  EXPECT_EQ(volume().FreeBytes(), freeBytes + 3 * p.clusterBytes);
  volume_.reset();
  EXPECT_EQ(Fsck(), "");
}

TEST_F(FatVolumeTest, AFullSubdirectoryGrowsByAZeroedCluster) {
  Make("-F 12", "1440");  // one sector a cluster: 16 slots
  const FatParameters p = volume().Parameters();
  uint64_t slot = 0;
  ASSERT_EQ(volume().FreeSlot(0, {}, &slot), kDosOk);
  ASSERT_EQ(volume().MakeDirectory(0, slot, "SUB        ", FatStamp{}), kDosOk);
  const uint32_t sub = volume().DirectoryOf(Entry(0, "SUB        "));
  // "." and ".." and 14 empty files fill its one cluster.
  std::vector<uint64_t> slots;
  for (int i = 1; i <= 14; ++i) {
    char name[12];
    std::snprintf(name, sizeof name, "F%02d     TXT", i);
    ASSERT_EQ(WriteNewFile(volume(), sub, name, "", &slot), kDosOk);
    slots.push_back(slot);
  }
  std::vector<uint32_t> chain;
  ASSERT_TRUE(volume().Table().ChainOf(sub, &chain));
  ASSERT_EQ(chain.size(), 1u);
  // The free clusters hold what a deleted directory left: entries, were they not zeroed.
  volume_.reset();
  std::vector<uint8_t> leftovers(40 * p.clusterBytes, 'A');
  PutImageBytes(p.dataOffset + (chain[0] + 1 - 2) * uint64_t{p.clusterBytes}, leftovers);
  Reopen();

  ASSERT_EQ(WriteNewFile(volume(), sub, "F15     TXT", "HELLO", &slot), kDosOk);
  ASSERT_TRUE(volume().Table().ChainOf(sub, &chain));
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(slot, p.dataOffset + uint64_t{chain[1] - 2} * p.clusterBytes)
      << "the new entry is the first slot of the new cluster";
  std::vector<FatEntry> entries;
  ASSERT_EQ(volume().List(sub, &entries), kDosOk);
  std::vector<std::string> names;
  for (const FatEntry& e : entries) names.push_back(e.name);
  std::vector<std::string> expected = {".", ".."};
  for (int i = 1; i <= 15; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.TXT", i);
    expected.push_back(name);
  }
  EXPECT_EQ(names, expected);
  volume_.reset();
  EXPECT_EQ(Fsck(), "");
  EXPECT_EQ(MtoolsRead("SUB/F15.TXT"), "HELLO");
  ShellResult listed = RunShell("mdir -b -i " + Image() + " ::SUB");
  EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'), 15) << listed.output;
}

TEST_F(FatVolumeTest, AFullFixedRootHasNoSlotAndStaysAsItWas) {
  Make("-F 12 -r 16", "1440");  // a root of one sector: 16 slots
  uint64_t slot = 0;
  for (int i = 1; i <= 16; ++i) {
    char name[12];
    std::snprintf(name, sizeof name, "F%02d     TXT", i);
    ASSERT_EQ(WriteNewFile(volume(), 0, name, "x", &slot), kDosOk);
  }
  const uint64_t freeBytes = volume().FreeBytes();
  EXPECT_EQ(WriteNewFile(volume(), 0, "F17     TXT", "x", &slot), kAccessDenied);
  EXPECT_EQ(volume().FreeBytes(), freeBytes) << "the new file's chain is given back";
  volume_.reset();
  EXPECT_EQ(Fsck(), "");
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// The lost chains an interrupted switch leaves are given back by their lengths: a chain of as
// many clusters as a length needs goes, a lost chain of another length and every file stay.
TEST_F(FatVolumeTest, LostChainsOfTheGivenLengthsAloneAreFreed) {
  MakeFat16WithFiles();
  Reopen();
  const FatParameters p = volume().Parameters();
  const uint64_t freeBytes = volume().FreeBytes();
  volume_.reset();
  // Three clusters from 1000 on, and one at 1100, taken in the table with no entry for them.
  SetLinkOnDisk(p, 1000, 1001);
  SetLinkOnDisk(p, 1001, 1002);
  SetLinkOnDisk(p, 1002, 0xFFFF);
  SetLinkOnDisk(p, 1100, 0xFFFF);
  Reopen();
  ASSERT_EQ(volume().FreeBytes(), freeBytes - 4 * p.clusterBytes);
  // A length of two clusters matches neither; 5000 bytes are three clusters of 2 KB.
  ASSERT_EQ(volume().FreeLostChains({2 * p.clusterBytes}), kDosOk);
  EXPECT_EQ(volume().FreeBytes(), freeBytes - 4 * p.clusterBytes);
  ASSERT_EQ(volume().FreeLostChains({5000, 5000}), kDosOk);
  EXPECT_EQ(volume().FreeBytes(), freeBytes - p.clusterBytes);
  volume_.reset();
  EXPECT_NE(Fsck().find("Reclaimed 1 unused cluster"), std::string::npos) << Fsck();
  Reopen();
  ASSERT_EQ(volume().FreeLostChains({1}), kDosOk);
  EXPECT_EQ(volume().FreeBytes(), freeBytes);
  std::string bytes;
  ASSERT_EQ(ReadWhole(volume(), Entry(0, "THREE   BIN"), &bytes), kDosOk);
  EXPECT_EQ(bytes, Pattern(5000));
  volume_.reset();
  EXPECT_EQ(Fsck(), "");
}

}  // namespace
}  // namespace bv
