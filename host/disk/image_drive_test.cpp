// Drives that are FAT disk images, checked by independent implementations: images made by
// mkfs.fat (a FAT12 floppy, a FAT16 hard disk with a partition table, a FAT32 volume), every
// change checked by fsck.fat, every file this program writes read back by mtools with its
// stamp and attributes, and every file mtools writes read by this program with its own.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/dos_disk.h"
#include "host/disk/drive_map_check.h"
#include "host/disk/fat/image_fixture.h"

namespace bv {
namespace {

struct Kind {
  ImageKind kind;
  const char* name;
};

class ImageDriveTest : public ImageTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    MakeImage(GetParam().kind, "disk.img", &offset_);
    MakeHostDir("host");
    disk_ = std::make_unique<DosDisk>("C=" + Host("disk.img") + ";H=" + Host("host"), Host("host"));
    std::string refusal;
    ASSERT_EQ(disk_->ImageRefusal(&refusal), 0) << refusal;
    ASSERT_TRUE(disk_->DriveExists('C'));
  }
  DosDisk& disk() { return *disk_; }
  void CloseDisk() { disk_.reset(); }
  std::string Image() const { return Mtools("disk.img", offset_); }
  void ExpectClean(const std::string& after) {
    EXPECT_EQ(FsckProblems("disk.img", offset_), "") << "after " << after;
  }
  // A file mtools copies out of the image, with its modification time (mcopy -m).
  std::string MtoolsRead(const std::string& dosPath, struct stat* st) {
    const std::string out = Host("out");
    unlink(out.c_str());
    ShellResult r =
        Shell("mcopy -n -m -i " + Image() + " " + Quoted("::" + dosPath) + " " + Quoted(out));
    EXPECT_EQ(r.status, 0) << r.output;
    stat(out.c_str(), st);
    return ReadHost("out");
  }
  std::string MtoolsAttributes(const std::string& dosPath) {
    ShellResult r = Shell("mattrib -i " + Image() + " " + Quoted("::" + dosPath));
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output.substr(0, r.output.find("::"));
  }

  uint64_t offset_ = 0;
  std::unique_ptr<DosDisk> disk_;
};

DosStamp LocalStamp(const struct stat& st) { return StampFromHostTime(st.st_mtim.tv_sec, 0); }

TEST_P(ImageDriveTest, FilesThisProgramWritesAreReadBackByMtools) {
  const DosStamp stamp = StampFromLocal(1994, 5, 17, 13, 45, 31);
  ASSERT_EQ(disk().MakeDirectory("C:\\TAV"), 0);
  ExpectClean("making C:\\TAV");
  ASSERT_EQ(disk().ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("@ECHO OFF\r\nPATH C:\\DOS\r\n"), &stamp),
            0);
  ExpectClean("creating AUTOEXEC.BAT");
  // Larger than a cluster and than a floppy's track, with every byte value.
  std::string big;
  for (int i = 0; i < 70000; ++i) big += static_cast<char>((i * 7 + i / 251) & 0xFF);
  ASSERT_EQ(disk().ReplaceFile("C:\\TAV\\TAV.DAT", Bytes(big)), 0);
  ExpectClean("creating TAV.DAT");
  // Replaced by a shorter file: the former chain is freed.
  ASSERT_EQ(disk().ReplaceFile("C:\\TAV\\TAV.DAT", Bytes(big.substr(0, 3000))), 0);
  ExpectClean("replacing TAV.DAT");
  // A copy from a host drive carries the host file's time.
  WriteHost("host/config.sys", "FILES=30\r\n");
  struct timespec times[2] = {{0, UTIME_OMIT}, {793000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("host/config.sys").c_str(), times, 0), 0);
  ASSERT_EQ(disk().CopyFile("H:\\CONFIG.SYS", "C:\\CONFIG.SYS"), 0);
  ExpectClean("copying CONFIG.SYS");
  // Many files make the directory grow past its first cluster.
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(disk().ReplaceFile("C:\\TAV\\F" + std::to_string(i) + ".TXT", Bytes("file")), 0);
  }
  ExpectClean("forty files");
  ASSERT_EQ(disk().Rename("C:\\TAV\\F1.TXT", "C:\\TAV\\RENAMED.TXT"), 0);
  ASSERT_EQ(disk().Rename("C:\\TAV\\F2.TXT", "C:\\MOVED.TXT"), 0);
  ASSERT_EQ(disk().Delete("C:\\TAV\\F3.TXT"), 0);
  ExpectClean("renaming, moving and deleting");
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\CONFIG.SYS"), 0);
  const DosStamp later = StampFromLocal(2031, 12, 31, 23, 59, 58);
  ASSERT_EQ(disk().SetStamp("C:\\MOVED.TXT", later), 0);
  ExpectClean("attributes and stamps");
  CloseDisk();
  ExpectClean("closing the drive");

  struct stat st;
  EXPECT_EQ(MtoolsRead("AUTOEXEC.BAT", &st), "@ECHO OFF\r\nPATH C:\\DOS\r\n");
  EXPECT_TRUE(LocalStamp(st).SameDosStamp(StampFromLocal(1994, 5, 17, 13, 45, 30)));
  EXPECT_EQ(MtoolsAttributes("AUTOEXEC.BAT"), "  A          ");
  EXPECT_EQ(MtoolsRead("TAV/TAV.DAT", &st), big.substr(0, 3000));
  EXPECT_EQ(MtoolsRead("CONFIG.SYS", &st), "FILES=30\r\n");
  EXPECT_TRUE(LocalStamp(st).SameDosStamp(StampFromHostTime(793000000, 0)));
  EXPECT_EQ(MtoolsAttributes("CONFIG.SYS"), "       R     ");
  EXPECT_EQ(MtoolsRead("TAV/RENAMED.TXT", &st), "file");
  EXPECT_EQ(MtoolsRead("MOVED.TXT", &st), "file");
  EXPECT_TRUE(LocalStamp(st).SameDosStamp(later));
  EXPECT_EQ(MtoolsRead("TAV/F39.TXT", &st), "file");
  ShellResult listing = Shell("mdir -b -i " + Image() + " ::TAV");
  EXPECT_EQ(listing.output.find("F3.TXT"), std::string::npos) << listing.output;
  EXPECT_EQ(listing.output.find("F1.TXT"), std::string::npos) << listing.output;
}

TEST_P(ImageDriveTest, FilesMtoolsWritesAreReadWithTheirStampsAndAttributes) {
  CloseDisk();
  WriteHost("host/autoexec.bat", "@ECHO OFF\r\n");
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("host/autoexec.bat").c_str(), times, 0), 0);
  for (const std::string& command :
       {"mmd -i " + Image() + " ::DOS",
        "mcopy -m -i " + Image() + " " + Quoted(Host("host/autoexec.bat")) + " ::AUTOEXEC.BAT",
        "mcopy -m -i " + Image() + " " + Quoted(Host("host/autoexec.bat")) + " ::DOS/IO.SYS",
        "mattrib -i " + Image() + " +h +s +r ::DOS/IO.SYS",
        // A long name of another system: DOS sees its short name only.
        "mcopy -i " + Image() + " " + Quoted(Host("host/autoexec.bat")) +
            " '::DOS/A Long Name.txt'"}) {
    ShellResult r = Shell(command);
    ASSERT_EQ(r.status, 0) << command << "\n" << r.output;
  }
  disk_ = std::make_unique<DosDisk>("C=" + Host("disk.img"), Host("host"));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(disk().ReadFile("c:\\autoexec.bat", &bytes), 0);
  EXPECT_EQ(Text(bytes), "@ECHO OFF\r\n");
  DosStamp stamp;
  ASSERT_EQ(disk().GetStamp("C:\\AUTOEXEC.BAT", &stamp), 0);
  EXPECT_TRUE(stamp.SameDosStamp(StampFromHostTime(1000000000, 0)));
  uint8_t attributes = 0;
  ASSERT_EQ(disk().GetAttributes("C:\\DOS\\IO.SYS", &attributes), 0);
  EXPECT_EQ(attributes, attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive);
  ASSERT_EQ(disk().GetAttributes("C:\\DOS", &attributes), 0);
  EXPECT_EQ(attributes, attr::kDirectory);

  // The search: "." and ".." first in a subdirectory, hidden and system only when asked for.
  auto search = [&](const std::string& pattern, uint8_t mask) {
    std::string names;
    FindState state;
    FindEntry entry;
    for (int e = disk().FindFirst(pattern, mask, &state, &entry); e == 0;
         e = disk().FindNext(&state, &entry)) {
      names += entry.name + " ";
    }
    return names;
  };
  EXPECT_EQ(search("C:\\DOS\\*.*", 0), "ALONGN~1.TXT ");
  EXPECT_EQ(search("C:\\DOS\\*.*", attr::kHidden | attr::kSystem | attr::kDirectory),
            ". .. IO.SYS ALONGN~1.TXT ");
  EXPECT_EQ(search("C:\\*.BAT", attr::kDirectory), "AUTOEXEC.BAT ");
  // In the order of the directory, as DOS finds them.
  EXPECT_EQ(search("C:\\*.*", attr::kDirectory), "DOS AUTOEXEC.BAT ");
  EXPECT_EQ(search("C:\\A?????.*", 0), "");
  EXPECT_EQ(search("C:\\AUTOEXEC.B?", 0), "");
  EXPECT_EQ(search("C:\\AUTOEXEC.B??", 0), "AUTOEXEC.BAT ");
  uint32_t free = 0;
  ASSERT_EQ(disk().FreeSpace('C', &free), 0);
  EXPECT_GT(free, 0u);
  EXPECT_TRUE(disk().OnImageDrive("C:\\AUTOEXEC.BAT"));

  // A file replaced by this program loses its long name; no long name is written.
  ASSERT_EQ(disk().ReplaceFile("C:\\DOS\\ALONGN~1.TXT", Bytes("new")), 0);
  // A system file is refused as DOS refuses it while it is read-only.
  EXPECT_EQ(disk().ReplaceFile("C:\\DOS\\IO.SYS", Bytes("x")), 5);
  EXPECT_EQ(disk().Delete("C:\\DOS\\IO.SYS"), 5);
  CloseDisk();
  ExpectClean("replacing a file with a long name");
  ShellResult listing = Shell("mdir -i " + Image() + " ::DOS");
  EXPECT_EQ(listing.output.find("Long Name"), std::string::npos) << listing.output;
  struct stat st;
  EXPECT_EQ(MtoolsRead("DOS/ALONGN~1.TXT", &st), "new");
  EXPECT_EQ(MtoolsAttributes("DOS/IO.SYS"), "  A  SHR     ");
}

TEST_P(ImageDriveTest, ThePairInOneSectorSwitchesWithOneWrite) {
  ASSERT_EQ(disk().ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("old autoexec")), 0);
  ASSERT_EQ(disk().ReplaceFile("C:\\CONFIG.SYS", Bytes("old config")), 0);
  // Each failing write or sync in turn, the program carrying on afterwards as a failed
  // activation does: the pair is the old one or the new one, the volume clean.
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    const uint64_t start = FileOperationCount(disk());
    FailNthFileOperation(disk(), n);
    {
      StagedFile autoexec, config;
      int error =
          disk().StageReplace("C:\\AUTOEXEC.BAT", Bytes("new autoexec"), nullptr, false, &autoexec);
      if (error == 0) {
        error = disk().StageReplace("C:\\CONFIG.SYS", Bytes(std::string(5000, 'c')), nullptr, false,
                                    &config);
      }
      if (error == 0) disk().Commit({&autoexec, &config});
    }
    const uint64_t operations = FileOperationCount(disk()) - start;
    FailNthFileOperation(disk(), 0);
    std::vector<uint8_t> a, c;
    ASSERT_EQ(disk().ReadFile("C:\\AUTOEXEC.BAT", &a), 0);
    ASSERT_EQ(disk().ReadFile("C:\\CONFIG.SYS", &c), 0);
    const bool isOld = Text(a) == "old autoexec" && Text(c) == "old config";
    const bool isNew = Text(a) == "new autoexec" && Text(c) == std::string(5000, 'c');
    EXPECT_TRUE(isOld || isNew) << Text(a) << " / " << Text(c).substr(0, 20);
    ExpectClean("failing operation " + std::to_string(n));
    if (isNew) {
      if (static_cast<uint64_t>(n) > operations) break;  // no failure: the sweep is done
      // Failures after the switch leave the new pair; put the old one back for the next run.
    }
    ASSERT_EQ(disk().ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("old autoexec")), 0);
    ASSERT_EQ(disk().ReplaceFile("C:\\CONFIG.SYS", Bytes("old config")), 0);
    ASSERT_LT(n, 200);
  }
}

// A read, a listing or an open that fails answers the disk's error on either kind of drive,
// never "not there", and is counted apart from the change steps: the next one of its kind
// fails, the same question asked again is answered.
TEST_P(ImageDriveTest, AFailedReadIsAnErrorNeverAnAbsence) {
  ASSERT_EQ(disk().ReplaceFile("C:\\A.TXT", Bytes("on the image")), 0);
  WriteHost("host/a.txt", "on the host");  // small letters: looking up A.TXT lists the directory
  struct Case {
    FileStep step;
    std::string path;
    bool search;  // a directory search of the path's directory, else a lookup and a read
  };
  // The host directory's names, once listed, are kept until the disk changes something: its
  // listing for a lookup comes first.
  const Case cases[] = {
      {FileStep::kRead, "C:\\A.TXT", false},    {FileStep::kList, "C:\\A.TXT", true},
      {FileStep::kList, "H:\\A.TXT", false},    {FileStep::kOpen, "H:\\A.TXT", false},
      {FileStep::kRead, "H:\\A.TXT", false},    {FileStep::kList, "H:\\A.TXT", true},
      {FileStep::kAnyRead, "C:\\A.TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.path << " step " << static_cast<int>(c.step) << (c.search ? " search" : ""));
    const uint64_t changes = FileOperationCount(disk());
    const uint64_t reads = ReadStepCount(disk());
    FailNthFileOperation(disk(), 1, c.step);
    if (c.search) {
      FindState state;
      FindEntry entry;
      EXPECT_EQ(disk().FindFirst(c.path.substr(0, 3) + "*.TXT", 0, &state, &entry), kDiskReadError);
    } else {
      // The lookup and the read after it: one of them meets the failed step.
      bool found = false;
      const int lookedUp = disk().LookUpFile(c.path, &found);
      std::vector<uint8_t> bytes;
      const int read = lookedUp == 0 ? disk().ReadFile(c.path, &bytes) : lookedUp;
      EXPECT_EQ(read, kDiskReadError);
      EXPECT_TRUE(lookedUp != 0 || found);
    }
    EXPECT_NE(FailedStep(disk()), FileStep::kAny) << "no step failed";
    EXPECT_EQ(FileOperationCount(disk()), changes) << "a read was counted as a change step";
    EXPECT_GT(ReadStepCount(disk()), reads);
    // Asked again, the disk answers.
    bool found = false;
    EXPECT_EQ(disk().LookUpFile(c.path, &found), 0);
    EXPECT_TRUE(found);
  }
  // A change step sweep (kAny) never fails a read.
  FailNthFileOperation(disk(), 1);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(disk().ReadFile("C:\\A.TXT", &bytes), 0);
  EXPECT_EQ(disk().ReadFile("H:\\A.TXT", &bytes), 0);
  FailNthFileOperation(disk(), 0);
  // Cleanly missing: a file, and a directory on the way.
  bool found = true;
  EXPECT_EQ(disk().LookUpFile("C:\\NONE.TXT", &found), 0);
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ(disk().LookUpFile("H:\\NODIR\\A.TXT", &found), 0);
  EXPECT_FALSE(found);
}

INSTANTIATE_TEST_SUITE_P(Images, ImageDriveTest,
                         ::testing::Values(Kind{ImageKind::kFloppy12, "Floppy12"},
                                           Kind{ImageKind::kHardDisk16, "HardDisk16"},
                                           Kind{ImageKind::kHardDisk32, "HardDisk32"}),
                         [](const auto& info) { return std::string(info.param.name); });

class ImageDriveMapTest : public ImageTest {};

TEST_F(ImageDriveMapTest, UnusableImagesAreRefusedBeforeTheProgramsStart) {
  uint64_t offset = 0;
  MakeImage(ImageKind::kHardDisk16, "hd.img", &offset);
  MakeImage(ImageKind::kFloppy12, "floppy.img", &offset);
  WriteHost("zeros.img", std::string(64 * 1024, '\0'));
  WriteHost("qcow.img", "QFI\xfb" + std::string(4096, '\0'));
  WriteHost("dynamic.vhd", "conectix" + std::string(4096, '\0'));
  struct Case {
    std::string value, problem;
  };
  for (const Case& c : std::vector<Case>{
           {Host("zeros.img"), "the image holds neither a FAT boot sector nor a partition table"},
           {Host("qcow.img"),
            "this is a QEMU qcow image, not a raw one (qemu-img convert -O raw makes one)"},
           {Host("dynamic.vhd"),
            "this is a dynamic VHD image; only fixed-size VHD images can be used"},
           {Host("hd.img") + "@3", "the image has no partition 3"},
           {Host("floppy.img") + "@1", "this image holds one volume, no partitions to choose from"},
           {Host("nothing.img") + "@1", "the directory does not exist"},
       }) {
    EXPECT_EQ(DriveMapProblem("C=" + c.value),
              "BOOTVANE_DRIVES entry \"C=" + c.value + "\": " + c.problem);
  }
  for (const std::string& usable : {Host("hd.img"), Host("hd.img") + "@1", Host("floppy.img")}) {
    EXPECT_EQ(DriveMapProblem("C=" + usable), "") << usable;
  }
}

TEST_F(ImageDriveMapTest, PartitionsAreNamedAsLinuxNumbersThem) {
  // A primary FAT16 partition 1, an extended partition 2 and in it the logical partition 5.
  const std::string hd = Host("hd.img");
  ShellResult made =
      Shell("truncate -s 32M " + Quoted(hd) + " && printf 'start=2048, size=20480, type=6\\n" +
            "start=22528, type=5\\nstart=24576, type=6\\n' | sfdisk -q " + Quoted(hd) +
            " && mkfs.fat -F 16 -s 1 -n PRIMARY --offset 2048 " + Quoted(hd) + " 10240" +
            " && mkfs.fat -F 16 -s 1 -n LOGICAL --offset 24576 " + Quoted(hd) + " 20480");
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_NE(Shell("sfdisk -d " + Quoted(hd)).output.find("hd.img5"), std::string::npos);
  EXPECT_EQ(DriveMapProblem("C=" + hd + "@2"),
            "BOOTVANE_DRIVES entry \"C=" + hd + "@2\": partition 2 is no FAT partition (type 05h)");
  // Two partitions of one image are two drives; one volume under two letters is refused.
  auto disk_ = std::make_unique<DosDisk>("C=" + hd + ";D=" + hd + "@5", "/");
  DosDisk& disk = *disk_;
  std::string line;
  ASSERT_EQ(disk.ImageRefusal(&line), 0) << line;
  auto label = [&](char drive) {
    FindState state;
    FindEntry entry;
    return disk.FindFirst(std::string(1, drive) + ":\\*.*", attr::kVolume, &state, &entry) == 0
               ? entry.name
               : "";
  };
  EXPECT_EQ(label('C'), "PRIMARY");
  EXPECT_EQ(label('D'), "LOGICAL");
  ASSERT_EQ(disk.ReplaceFile("D:\\AUTOEXEC.BAT", Bytes("logical")), 0);
  EXPECT_EQ(Shell("mtype -i " + Quoted(hd + "@@" + std::to_string(24576 * 512)) + " ::AUTOEXEC.BAT")
                .output,
            "logical");
  disk_.reset();
  EXPECT_EQ(DosDisk("C=" + hd + ";D=" + hd + "@1", "/").ImageRefusal(&line), 64);
  EXPECT_EQ(line, "BOOTVANE_DRIVES entry \"D=" + hd +
                      "@1\": this volume is mapped to another drive letter already");
}

TEST_F(ImageDriveMapTest, AFixedVhdIsTheRawImageItHolds) {
  uint64_t offset = 0;
  MakeImage(ImageKind::kHardDisk16, "hd.vhd", &offset);
  std::string footer(512, '\0');
  footer.replace(0, 8, "conectix");
  footer[63] = 2;  // a fixed disk
  std::ofstream(Host("hd.vhd"), std::ios::binary | std::ios::app) << footer;
  DosDisk disk("C=" + Host("hd.vhd"), "/");
  std::string refusal;
  ASSERT_EQ(disk.ImageRefusal(&refusal), 0) << refusal;
  ASSERT_EQ(disk.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("@ECHO OFF\r\n")), 0);
  footer[63] = 3;  // a dynamic one
  std::ofstream(Host("dynamic.vhd"), std::ios::binary) << std::string(2048, '\0') << footer;
  EXPECT_NE(DriveMapProblem("C=" + Host("dynamic.vhd")).find("not of fixed size"),
            std::string::npos);
}

TEST_F(ImageDriveMapTest, AnImageAnotherProgramHoldsIsRefusedWithStatus75) {
  uint64_t offset = 0;
  MakeImage(ImageKind::kFloppy12, "floppy.img", &offset);
  const std::string before = ReadHost("floppy.img");
  {
    // A program that only reads lets another one read beside it.
    DosDisk first("A=" + Host("floppy.img"), "/");
    std::string line;
    ASSERT_EQ(first.ImageRefusal(&line), 0) << line;
    EXPECT_EQ(DosDisk("A=" + Host("floppy.img"), "/").ImageRefusal(&line), 0) << line;
    // The first program has it for writing: a second is refused, and the image is unchanged.
    LockHolder holder;
    ASSERT_EQ(first.LockForRun("A:\\", &holder), 0);
    DosDisk second("A=" + Host("floppy.img"), "/");
    EXPECT_EQ(second.ImageRefusal(&line), 75);
    EXPECT_EQ(line, "BOOTVANE_DRIVES entry \"A=" + Host("floppy.img") +
                        "\": the image is in use by another program (an emulator running it?); "
                        "close that program first");
    EXPECT_FALSE(second.DriveExists('A'));
  }
  // An emulator's lock of a few bytes (QEMU locks bytes of its images) counts as well.
  int fd = open(Host("floppy.img").c_str(), O_RDWR);
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_start = 100;
  lock.l_len = 1;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  std::string line;
  EXPECT_EQ(DosDisk("A=" + Host("floppy.img"), "/").ImageRefusal(&line), 75);
  close(fd);
  // Once the other program has closed it, the image is free again.
  EXPECT_EQ(DosDisk("A=" + Host("floppy.img"), "/").ImageRefusal(&line), 0) << line;
  EXPECT_EQ(ReadHost("floppy.img"), before);
}

TEST_F(ImageDriveMapTest, AFlockHolderIsRefusedAndTheProgramHoldsAFlockItself) {
  uint64_t offset = 0;
  MakeImage(ImageKind::kFloppy12, "floppy.img", &offset);
  const std::string before = ReadHost("floppy.img");
  // flock(2) locks are apart from the open-file-description kind: each is looked for.
  for (int kind : {LOCK_EX, LOCK_SH}) {
    const int other = open(Host("floppy.img").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, kind), 0);
    std::string line;
    DosDisk refused("A=" + Host("floppy.img"), "/");
    EXPECT_EQ(refused.ImageRefusal(&line), 75) << (kind == LOCK_EX ? "exclusive" : "shared");
    EXPECT_EQ(line, "BOOTVANE_DRIVES entry \"A=" + Host("floppy.img") +
                        "\": the image is in use by another program (an emulator running it?); "
                        "close that program first");
    EXPECT_FALSE(refused.DriveExists('A'));
    close(other);
  }
  {
    // While the program runs, a program that takes only flock locks finds the image held:
    // for an exclusive lock (an emulator's) while it reads, for any lock while it writes.
    DosDisk disk("A=" + Host("floppy.img"), "/");
    std::string line;
    ASSERT_EQ(disk.ImageRefusal(&line), 0) << line;
    const int other = open(Host("floppy.img").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    LockHolder holder;
    ASSERT_EQ(disk.LockForRun("A:\\", &holder), 0);
    EXPECT_NE(flock(other, LOCK_SH | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(other);
  }
  const int after = open(Host("floppy.img").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(flock(after, LOCK_EX | LOCK_NB), 0) << "the lock goes with the program";
  close(after);
  EXPECT_EQ(ReadHost("floppy.img"), before);
}

// Programs that only read share the image; a program that is to write takes it alone, and two
// that both read and both want to write are refused, never left waiting for each other, and
// neither writes. Once a writer waits (a key, a pause) readers are let in again.
TEST_F(ImageDriveMapTest, ReadersShareTheImageAndAWriterTakesItAlone) {
  uint64_t offset = 0;
  MakeImage(ImageKind::kFloppy12, "floppy.img", &offset);
  const std::string drives = "A=" + Host("floppy.img");
  const std::string before = ReadHost("floppy.img");
  std::string line;
  {
    DosDisk first(drives, "/"), second(drives, "/");
    ASSERT_EQ(first.ImageRefusal(&line), 0) << line;
    ASSERT_EQ(second.ImageRefusal(&line), 0) << line;
    LockHolder holder;
    EXPECT_EQ(first.LockForRun("A:\\", &holder), kBusyStatus);
    EXPECT_EQ(second.LockForRun("A:\\", &holder), kBusyStatus);
    // A write without the hold is refused as well, before anything is written.
    const std::vector<uint8_t> text = {'R', 'E', 'M', '\r', '\n'};
    EXPECT_EQ(first.ReplaceFile("A:\\NEW.TXT", text), kAccessDenied);
    EXPECT_EQ(ReadHost("floppy.img"), before);
  }
  DosDisk writer(drives, "/");
  ASSERT_EQ(writer.ImageRefusal(&line), 0) << line;
  LockHolder holder;
  ASSERT_EQ(writer.LockForRun("A:\\", &holder), 0);
  ASSERT_EQ(writer.ReplaceFile("A:\\NEW.TXT", {'R', 'E', 'M'}), 0);
  // While it writes a reader is refused (after its wait); once it waits, a reader opens.
  EXPECT_EQ(DosDisk(drives, "/").ImageRefusal(&line), kBusyStatus);
  writer.NoteTimePassed();
  DosDisk reader(drives, "/");
  ASSERT_EQ(reader.ImageRefusal(&line), 0) << line;
  std::vector<uint8_t> read;
  ASSERT_EQ(reader.ReadFile("A:\\NEW.TXT", &read), 0);
  EXPECT_EQ(read, (std::vector<uint8_t>{'R', 'E', 'M'}));
  // The writer's next write waits for the reader, and is refused while it stays.
  EXPECT_EQ(writer.ReplaceFile("A:\\NEW.TXT", {'X'}), kAccessDenied);
}

}  // namespace
}  // namespace bv
