// The edges of image drives, on every kind of image mkfs.fat makes (a FAT12 floppy, a FAT16
// hard disk with a partition table, a FAT32 volume), with fsck.fat and mtools as the judges:
// a name whose first byte is E5h, files whose clusters are scattered, deleted entries and an
// orphaned long name, a write that takes every free cluster, the entry bytes another system
// wrote kept on a replace, damaged chains read through the drive, and the name forms the
// directory drives are checked with answered the same on an image.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "host/disk/dos_disk.h"
#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_fixture.h"

namespace bv {
namespace {

struct Kind {
  ImageKind kind;
  const char* name;
};

// Every file of the gaps and of the filling is this many bytes: a whole number of clusters on
// each kind of image (512-byte to 4 KB clusters).
constexpr uint32_t kGapBytes = 8192;

std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 511 + seed) & 0xFF);
  return bytes;
}

class ImageDriveEdgeTest : public ImageTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    MakeImage(GetParam().kind, "disk.img", &offset_);
    MakeHostDir("host");
    OpenDisk();
  }
  void OpenDisk() {
    disk_ = std::make_unique<DosDisk>("C=" + Host("disk.img") + ";H=" + Host("host"), Host("host"));
    std::string refusal;
    ASSERT_EQ(disk_->ImageRefusal(&refusal), 0) << refusal;
  }
  DosDisk& disk() { return *disk_; }
  void CloseDisk() { disk_.reset(); }
  std::string Image() const { return Mtools("disk.img", offset_); }
  void ExpectClean(const std::string& after) {
    EXPECT_EQ(FsckProblems("disk.img", offset_), "") << "after " << after;
  }
  void MustShell(const std::string& command) {
    ShellResult r = Shell(command);
    ASSERT_EQ(r.status, 0) << command << "\n" << r.output;
  }
  std::string MtoolsRead(const std::string& dosPath) {
    const std::string out = Host("out");
    unlink(out.c_str());
    ShellResult r =
        Shell("mcopy -n -i " + Image() + " " + Quoted("::" + dosPath) + " " + Quoted(out));
    EXPECT_EQ(r.status, 0) << r.output;
    return ReadHost("out");
  }
  std::string Read(const std::string& path, int* error = nullptr) {
    std::vector<uint8_t> bytes;
    const int e = disk().ReadFile(path, &bytes);
    if (error != nullptr)
      *error = e;
    else
      EXPECT_EQ(e, 0) << path;
    return Text(bytes);
  }
  std::string Names(const std::string& pattern, uint8_t mask = 0) {
    std::string names;
    FindState state;
    FindEntry entry;
    for (int e = disk().FindFirst(pattern, mask, &state, &entry); e == 0;
         e = disk().FindNext(&state, &entry)) {
      names += entry.name + " ";
    }
    return names;
  }

  // The volume opened read-only past the drive (the drive closed), for the tests that look at
  // or damage an entry's bytes and its chain.
  std::unique_ptr<FatVolume> LookAtVolume() {
    auto volume = std::make_unique<FatVolume>();
    const int fd = open(Host("disk.img").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    struct stat st;
    EXPECT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(volume->Open(fd, offset_, static_cast<uint64_t>(st.st_size) - offset_, false), "");
    return volume;
  }
  FatEntry RootEntry(const FatVolume& volume, const std::string& name11) {
    FatEntry entry;
    bool found = false;
    EXPECT_EQ(volume.Find(volume.Root(), name11, &entry, &found), kDosOk);
    EXPECT_TRUE(found) << name11;
    return entry;
  }
  // The bytes at a volume offset (an entry's, a table's), read past the drive's code.
  std::string ImageBytes(uint64_t at, size_t size) {
    std::ifstream in(Host("disk.img"), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_ + at));
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    EXPECT_TRUE(in.good());
    return bytes;
  }
  void PutImageBytes(uint64_t at, const std::string& bytes) {
    std::fstream out(Host("disk.img"), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset_ + at));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }

  // Fills the drive so that its only free space is five gaps of kGapBytes between files:
  // F0 to F9 are written one after another, the rest of the volume goes to FILL.BIN, then
  // the even ones are deleted. A file of the gaps' size can only be written scattered.
  void LeaveFiveGaps() {
    for (int i = 0; i < 10; ++i) {
      ASSERT_EQ(disk().ReplaceFile("C:\\F" + std::to_string(i), Bytes(Pattern(kGapBytes, i))), 0);
    }
    uint32_t free = 0;
    ASSERT_EQ(disk().FreeSpace('C', &free), 0);
    ASSERT_EQ(disk().ReplaceFile("C:\\FILL.BIN", Bytes(std::string(free, 'f'))), 0);
    ASSERT_EQ(disk().FreeSpace('C', &free), 0);
    ASSERT_EQ(free, 0u);
    for (int i = 0; i < 10; i += 2) ASSERT_EQ(disk().Delete("C:\\F" + std::to_string(i)), 0);
    ASSERT_EQ(disk().FreeSpace('C', &free), 0);
    ASSERT_EQ(free, 5 * kGapBytes);
  }
  // True when the file's chain runs through more than one stretch of clusters.
  bool Scattered(const std::string& name11) {
    CloseDisk();
    auto volume = LookAtVolume();
    std::vector<uint32_t> chain;
    EXPECT_TRUE(volume->Table().ChainOf(RootEntry(*volume, name11).FirstCluster(), &chain));
    bool scattered = false;
    for (size_t i = 1; i < chain.size(); ++i) scattered |= chain[i] != chain[i - 1] + 1;
    volume.reset();
    OpenDisk();
    return scattered;
  }

  uint64_t offset_ = 0;
  std::unique_ptr<DosDisk> disk_;
};

// σ is E5h in code page 437, the byte that marks a free slot: the entry keeps it as 05h.
// mtools, told its names are in code page 850, calls the same byte Õ.
TEST_P(ImageDriveEdgeTest, ANameBeginningWithE5hIsStoredAs05hAndReadBothWays) {
  WriteHost("mtoolsrc", "DEFAULT_CODEPAGE=850\n");
  setenv("LC_ALL", "C.UTF-8", 1);
  ASSERT_EQ(disk().ReplaceFile("C:\\\xE5OURS.TXT", Bytes("made here")), 0);
  EXPECT_EQ(Read("C:\\\xE5OURS.TXT"), "made here");
  EXPECT_EQ(Names("C:\\*.*"), "\xE5OURS.TXT ");
  CloseDisk();
  ExpectClean("creating \xE5OURS.TXT");
  {
    auto volume = LookAtVolume();
    const FatEntry entry = RootEntry(*volume, "\x05OURS   TXT");
    EXPECT_EQ(entry.raw[0], kEntryE5Escape);
  }
  EXPECT_EQ(MtoolsRead("ÕOURS.TXT"), "made here");
  WriteHost("host/theirs.txt", "made by mtools");
  MustShell("mcopy -i " + Image() + " " + Quoted(Host("host/theirs.txt")) + " '::ÕTHEIRS.TXT'");
  OpenDisk();
  EXPECT_EQ(Read("C:\\\xE5THEIRS.TXT"), "made by mtools");
  EXPECT_EQ(Names("C:\\*.*"), "\xE5OURS.TXT \xE5THEIRS.TXT ");
  bool found = false;
  ASSERT_EQ(disk().LookUpFile("C:\\\xE5THEIRS.TXT", &found), 0);
  EXPECT_TRUE(found);
  // Replaced and deleted under its name like any other.
  ASSERT_EQ(disk().ReplaceFile("C:\\\xE5THEIRS.TXT", Bytes("replaced")), 0);
  ASSERT_EQ(disk().Delete("C:\\\xE5OURS.TXT"), 0);
  EXPECT_EQ(Names("C:\\*.*"), "\xE5THEIRS.TXT ");
  CloseDisk();
  ExpectClean("replacing and deleting");
  EXPECT_EQ(MtoolsRead("ÕTHEIRS.TXT"), "replaced");
  unsetenv("LC_ALL");
}

TEST_P(ImageDriveEdgeTest, AFileAcrossScatteredFreeSpaceIsWrittenAndReadEitherWay) {
  LeaveFiveGaps();
  // Ours, into the five gaps.
  const std::string ours = Pattern(5 * kGapBytes, 77);
  ASSERT_EQ(disk().ReplaceFile("C:\\OURS.BIN", Bytes(ours)), 0);
  EXPECT_TRUE(Scattered("OURS    BIN"));
  EXPECT_EQ(Read("C:\\OURS.BIN"), ours);
  CloseDisk();
  ExpectClean("writing a scattered file");
  EXPECT_EQ(MtoolsRead("OURS.BIN"), ours);
  EXPECT_EQ(MtoolsRead("F1"), Pattern(kGapBytes, 1));
  EXPECT_EQ(MtoolsRead("F9"), Pattern(kGapBytes, 9));

  // mtools', into the same gaps once ours is gone.
  MustShell("mdel -i " + Image() + " ::OURS.BIN");
  const std::string theirs = Pattern(5 * kGapBytes, 91);
  WriteHost("host/theirs.bin", theirs);
  MustShell("mcopy -i " + Image() + " " + Quoted(Host("host/theirs.bin")) + " ::THEIRS.BIN");
  OpenDisk();
  EXPECT_TRUE(Scattered("THEIRS  BIN"));
  EXPECT_EQ(Read("C:\\THEIRS.BIN"), theirs);
  // And a copy of it to the host drive, read in pieces.
  ASSERT_EQ(disk().CopyFile("C:\\THEIRS.BIN", "H:\\COPY.BIN"), 0);
  EXPECT_EQ(ReadHost("host/COPY.BIN"), theirs);
}

TEST_P(ImageDriveEdgeTest, AWriteNeedingExactlyEveryFreeClusterSucceeds) {
  LeaveFiveGaps();
  // One byte too many is refused as a full disk, and leaves the volume as it was.
  EXPECT_EQ(disk().ReplaceFile("C:\\TOOBIG.BIN", Bytes(std::string(5 * kGapBytes + 1, 'x'))),
            kDiskWriteError);
  uint32_t free = 0;
  ASSERT_EQ(disk().FreeSpace('C', &free), 0);
  EXPECT_EQ(free, 5 * kGapBytes);
  bool found = true;
  ASSERT_EQ(disk().LookUpFile("C:\\TOOBIG.BIN", &found), 0);
  EXPECT_FALSE(found);
  const std::string all = Pattern(5 * kGapBytes, 5);
  ASSERT_EQ(disk().ReplaceFile("C:\\ALL.BIN", Bytes(all)), 0);
  ASSERT_EQ(disk().FreeSpace('C', &free), 0);
  EXPECT_EQ(free, 0u);
  EXPECT_EQ(Read("C:\\ALL.BIN"), all);
  CloseDisk();
  ExpectClean("taking every free cluster");
  EXPECT_EQ(MtoolsRead("ALL.BIN"), all);
}

TEST_P(ImageDriveEdgeTest, DeletedEntriesAreNeverListedAndAnOrphanedLongNameIsKept) {
  CloseDisk();
  WriteHost("host/a.txt", "a");
  for (const char* name : {"::ONE.TXT", "::TWO.TXT", "::THREE.TXT", "::A Long Name.txt"}) {
    MustShell("mcopy -i " + Image() + " " + Quoted(Host("host/a.txt")) + " " + Quoted(name));
  }
  MustShell("mdel -i " + Image() + " ::ONE.TXT ::TWO.TXT");
  // The long name's short entry renamed behind its back: the long name's checksum no longer
  // matches, so it belongs to no file.
  uint64_t shortAt = 0;
  {
    auto volume = LookAtVolume();
    const FatEntry entry = RootEntry(*volume, "ALONGN~1TXT");
    ASSERT_FALSE(entry.longName.empty());
    shortAt = entry.offset;
  }
  const uint64_t longAt = shortAt - 2 * kEntryBytes;  // "A Long Name.txt" takes two entries
  ASSERT_EQ(ImageBytes(longAt + kEntryAttributes, 1), std::string(1, '\x0F'));
  PutImageBytes(shortAt, "PLAIN   TXT");
  const std::string orphan = ImageBytes(longAt, 2 * kEntryBytes);
  OpenDisk();
  // The slots mdel freed keep their names behind the E5h: never listed, never found.
  EXPECT_EQ(Names("C:\\*.*"), "THREE.TXT PLAIN.TXT ");
  EXPECT_EQ(Names("C:\\*.*", attr::kHidden | attr::kSystem | attr::kDirectory),
            "THREE.TXT PLAIN.TXT ");
  int error = 0;
  Read("C:\\ONE.TXT", &error);
  EXPECT_EQ(error, kFileNotFound);
  ASSERT_EQ(disk().ReplaceFile("C:\\PLAIN.TXT", Bytes("replaced")), 0);
  EXPECT_EQ(Read("C:\\PLAIN.TXT"), "replaced");
  CloseDisk();
  EXPECT_EQ(ImageBytes(longAt, 2 * kEntryBytes), orphan)
      << "the long name that is no file's was changed";
  EXPECT_EQ(ImageBytes(shortAt, kEntryNameBytes), "PLAIN   TXT") << "replaced in its own slot";
  EXPECT_EQ(MtoolsRead("PLAIN.TXT"), "replaced");
}

TEST_P(ImageDriveEdgeTest, ReplacingAFileMtoolsMadeKeepsItsHiddenAndSystemBitsAndEntryBytes) {
  CloseDisk();
  WriteHost("host/io.sys", "old");
  MustShell("mcopy -i " + Image() + " " + Quoted(Host("host/io.sys")) + " ::IO.SYS");
  MustShell("mattrib -i " + Image() + " +h +s ::IO.SYS");
  uint64_t at = 0;
  {
    auto volume = LookAtVolume();
    at = RootEntry(*volume, "IO      SYS").offset;
  }
  // Lower-case display flags of name and extension, creation tenths, time and date.
  const std::string kept("\x18\x7B\x21\x5A\x36\x4B", 6);
  PutImageBytes(at + kEntryCase, kept);
  OpenDisk();
  ASSERT_EQ(disk().ReplaceFile("C:\\IO.SYS", Bytes("new contents, longer")), 0);
  uint8_t attributes = 0;
  ASSERT_EQ(disk().GetAttributes("C:\\IO.SYS", &attributes), 0);
  EXPECT_EQ(attributes, attr::kHidden | attr::kSystem | attr::kArchive);
  CloseDisk();
  ExpectClean("replacing IO.SYS");
  EXPECT_EQ(ImageBytes(at, kEntryNameBytes), "IO      SYS");
  EXPECT_EQ(ImageBytes(at + kEntryCase, 6), kept);
  ShellResult shown = Shell("mattrib -i " + Image() + " ::IO.SYS");
  EXPECT_EQ(shown.output.substr(0, shown.output.find("::")), "  A  SH      ");
  EXPECT_EQ(MtoolsRead("IO.SYS"), "new contents, longer");
}

// A damaged chain read through the drive: the read error, never a run on into other files'
// clusters or past the size.
TEST_P(ImageDriveEdgeTest, ALoopingChainOrAnOversizeSizeFieldEndsInTheReadError) {
  const std::string three = Pattern(3 * kGapBytes, 3);
  ASSERT_EQ(disk().ReplaceFile("C:\\LOOP.BIN", Bytes(three)), 0);
  ASSERT_EQ(disk().ReplaceFile("C:\\SIZE.BIN", Bytes(three)), 0);
  ASSERT_EQ(disk().ReplaceFile("C:\\AFTER.BIN", Bytes(Pattern(kGapBytes, 9))), 0);
  CloseDisk();
  uint64_t linkAt = 0, sizeAt = 0;
  std::string link;
  {
    auto volume = LookAtVolume();
    const FatParameters& p = volume->Parameters();
    std::vector<uint32_t> chain;
    ASSERT_TRUE(volume->Table().ChainOf(RootEntry(*volume, "LOOP    BIN").FirstCluster(), &chain));
    // The last cluster leads back to the first, in the first copy of the table (the copy read).
    const uint32_t last = chain.back(), first = chain.front();
    if (p.fatBits == 12) {
      linkAt = p.TableOffset() + last * 3 / 2;
      const std::string now = ImageBytes(linkAt, 2);
      uint16_t pair =
          static_cast<uint16_t>(static_cast<uint8_t>(now[0]) | (static_cast<uint8_t>(now[1]) << 8));
      pair = (last & 1) ? static_cast<uint16_t>((pair & 0x000F) | (first << 4))
                        : static_cast<uint16_t>((pair & 0xF000) | first);
      link = {static_cast<char>(pair & 0xFF), static_cast<char>(pair >> 8)};
    } else {
      const size_t width = p.fatBits / 8;
      linkAt = p.TableOffset() + uint64_t{last} * width;
      link = std::string(width, '\0');
      for (size_t i = 0; i < width; ++i) link[i] = static_cast<char>(first >> (8 * i));
    }
    sizeAt = RootEntry(*volume, "SIZE    BIN").offset + kEntrySize;
  }
  PutImageBytes(linkAt, link);
  // Ten clusters more than the chain holds.
  const uint32_t oversize = 13 * kGapBytes;
  PutImageBytes(sizeAt, std::string{static_cast<char>(oversize & 0xFF),
                                    static_cast<char>((oversize >> 8) & 0xFF),
                                    static_cast<char>((oversize >> 16) & 0xFF), '\0'});
  OpenDisk();
  for (const char* path : {"C:\\LOOP.BIN", "C:\\SIZE.BIN"}) {
    SCOPED_TRACE(path);
    int error = 0;
    Read(path, &error);
    EXPECT_EQ(error, kDiskReadError);
    EXPECT_EQ(disk().CopyFile(path, "H:\\COPY.BIN"), kDiskReadError);
    EXPECT_FALSE(std::filesystem::exists(Host("host/COPY.BIN")));
  }
  EXPECT_EQ(Read("C:\\AFTER.BIN"), Pattern(kGapBytes, 9));
}

// The name forms the directory drives are checked with, on the image drive C: and on the
// host directory drive H: side by side. A name longer than 8.3 is no name the image can hold:
// refused as a path DOS cannot make, nothing written.
TEST_P(ImageDriveEdgeTest, NameFormsAreAnsweredOnTheImageAsOnADirectoryDrive) {
  struct Form {
    const char* what;
    std::string written;  // the name a file is written under
    std::string read;     // the name it is then read under
    int writeError;       // what the image answers to the write, and to the read after it
    int readError;
    bool asOnHost;  // the host directory drive answers the same
  };
  const Form forms[] = {
      {"eight characters", "ABCDEFGH.TXT", "ABCDEFGH.TXT", 0, 0, true},
      {"nine characters", "ABCDEFGHI.TXT", "ABCDEFGHI.TXT", kPathNotFound, kFileNotFound, false},
      {"nine characters, read as eight", "ABCDEFGHJ.TXT", "ABCDEFGH.TXT", kPathNotFound, 0, false},
      {"a four-character extension", "NAME.ABCD", "NAME.ABCD", kPathNotFound, kFileNotFound, false},
      {"small letters, read in capitals", "small.txt", "SMALL.TXT", 0, 0, true},
      {"a code page letter",
       "\x8E"
       "BC.A01",
       "\x8E"
       "BC.A01",
       0, 0, true},
      {"a code page letter read in its small form",
       "\x8F"
       "XY.A01",
       "\x86"
       "XY.A01",
       0, kFileNotFound, true},
      {"a first byte of E5h",
       "\xE5"
       "IGMA.A02",
       "\xE5"
       "IGMA.A02",
       0, 0, true},
      {"a final point", "POINT.", "POINT", 0, 0, true},
      {"no extension", "BARE", "BARE.", 0, 0, true},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    const int onImage = disk().ReplaceFile("C:\\" + f.written, Bytes(f.what));
    EXPECT_EQ(onImage, f.writeError);
    std::vector<uint8_t> imageBytes;
    const int readImage = disk().ReadFile("C:\\" + f.read, &imageBytes);
    EXPECT_EQ(readImage, f.readError);
    if (readImage == 0 && f.writeError == 0) {
      EXPECT_EQ(Text(imageBytes), f.what);
    }
    if (!f.asOnHost) continue;
    EXPECT_EQ(disk().ReplaceFile("H:\\" + f.written, Bytes(f.what)), onImage);
    std::vector<uint8_t> hostBytes;
    EXPECT_EQ(disk().ReadFile("H:\\" + f.read, &hostBytes), readImage);
    EXPECT_EQ(Text(hostBytes), Text(imageBytes));
  }
  // The same names, whatever order each kind of drive lists them in.
  auto sorted = [](const std::string& names) {
    std::vector<std::string> words;
    std::istringstream in(names);
    for (std::string w; in >> w;) words.push_back(w);
    std::sort(words.begin(), words.end());
    return words;
  };
  EXPECT_EQ(sorted(Names("C:\\*.*")), sorted(Names("H:\\*.*")));
  CloseDisk();
  ExpectClean("the name forms");
  EXPECT_EQ(MtoolsRead("ABCDEFGH.TXT"), "eight characters");
}

INSTANTIATE_TEST_SUITE_P(Images, ImageDriveEdgeTest,
                         ::testing::Values(Kind{ImageKind::kFloppy12, "Floppy12"},
                                           Kind{ImageKind::kHardDisk16, "HardDisk16"},
                                           Kind{ImageKind::kHardDisk32, "HardDisk32"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
