// A disk whose host tells it of every wait keeps what its drives looked at until the next wait
// or change: what another program changed while the program waited is seen at the first look
// after the wait, what the disk changed itself at the first look after the change, and a look
// that failed is asked again, never kept as a name that is not there.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/fat/image_fixture.h"

namespace bv {
namespace {

class KeptLooksTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    MakeHostDir("c/Sub");
    WriteHost("c/Sub/notes.txt", "four");
    disk_ = std::make_unique<DosDisk>("C=" + Host("c"), Host("c"));
    disk_->KeepLooksBetweenWaits();
  }
  DosDisk& disk() { return *disk_; }
  // What a program sees of C:\SUB\NOTES.TXT: "none", or its size and whether it is read-only.
  std::string Seen() {
    bool found = false;
    if (disk().LookUpFile("C:\\SUB\\NOTES.TXT", &found) != 0) return "error";
    if (!found) return "none";
    uint32_t size = 0;
    uint8_t attributes = 0;
    if (disk().FileSize("C:\\SUB\\NOTES.TXT", &size) != 0) return "error";
    if (disk().GetAttributes("C:\\SUB\\NOTES.TXT", &attributes) != 0) return "error";
    return std::to_string(size) + ((attributes & attr::kReadOnly) ? " read-only" : "");
  }

  std::unique_ptr<DosDisk> disk_;
};

TEST_F(KeptLooksTest, WhatAnotherProgramChangedWhileTheProgramWaitedIsSeenAfterTheWait) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* after;
  };
  const std::vector<Case> cases = {
      {"removed", [this] { std::filesystem::remove(Host("c/Sub/notes.txt")); }, "none"},
      {"renamed away",
       [this] { std::filesystem::rename(Host("c/Sub/notes.txt"), Host("c/Sub/other.txt")); },
       "none"},
      {"written again, longer", [this] { WriteHost("c/Sub/notes.txt", "seven!!"); }, "7"},
      {"made read-only",
       [this] {
         std::filesystem::permissions(Host("c/Sub/notes.txt"), std::filesystem::perms(0444));
       },
       "4 read-only"},
      {"made beside it in capitals, the exact spelling",
       [this] { WriteHost("c/Sub/NOTES.TXT", "capitals"); }, "8"},
      {"its directory renamed",
       [this] { std::filesystem::rename(Host("c/Sub"), Host("c/Elsewhere")); }, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EXPECT_EQ(Seen(), "4");
    c.change();
    disk().NoteTimePassed();
    EXPECT_EQ(Seen(), c.after);
  }
  // And a file that was not there: made while the program waited for a key, found at the next
  // look.
  SetUp();
  std::filesystem::remove(Host("c/Sub/notes.txt"));
  disk().NoteTimePassed();
  EXPECT_EQ(Seen(), "none");
  WriteHost("c/Sub/Notes.Txt", "later");
  disk().NoteTimePassed();
  EXPECT_EQ(Seen(), "5");
}

TEST_F(KeptLooksTest, WhatTheDiskChangedItselfIsSeenAtOnce) {
  EXPECT_EQ(Seen(), "4");
  ASSERT_EQ(disk().ReplaceFile("C:\\SUB\\NOTES.TXT", Bytes("longer text")), 0);
  EXPECT_EQ(Seen(), "11");
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\SUB\\NOTES.TXT"), 0);
  EXPECT_EQ(Seen(), "11 read-only");
  ASSERT_EQ(disk().SetArchiveAlone("C:\\SUB\\NOTES.TXT"), 0);
  DosStamp stamp;
  stamp.year = 1994;
  stamp.month = 3;
  stamp.day = 12;
  stamp.hour = 10;
  ASSERT_EQ(disk().SetStamp("C:\\SUB\\NOTES.TXT", stamp), 0);
  DosStamp read;
  ASSERT_EQ(disk().GetStamp("C:\\SUB\\NOTES.TXT", &read), 0);
  EXPECT_TRUE(read.SameDosStamp(stamp));
  ASSERT_EQ(disk().Rename("C:\\SUB\\NOTES.TXT", "C:\\SUB\\MOVED.TXT"), 0);
  EXPECT_EQ(Seen(), "none");
  EXPECT_TRUE(disk().FileExists("C:\\SUB\\MOVED.TXT"));
  ASSERT_EQ(disk().Delete("C:\\SUB\\MOVED.TXT"), 0);
  EXPECT_FALSE(disk().FileExists("C:\\SUB\\MOVED.TXT"));
  EXPECT_FALSE(disk().DirectoryExists("C:\\SUB\\NEW"));
  ASSERT_EQ(disk().MakeDirectory("C:\\SUB\\NEW"), 0);
  EXPECT_TRUE(disk().DirectoryExists("C:\\SUB\\NEW"));
}

TEST_F(KeptLooksTest, ALookThatFailedIsAskedAgainNotKeptAsNothingThere) {
  // The host spells the name in small letters: its directory is listed to find it, and that
  // listing fails once.
  FailNthFileOperation(disk(), 1, FileStep::kList);
  bool found = true;
  EXPECT_EQ(disk().LookUpFile("C:\\SUB\\NOTES.TXT", &found), kDiskReadError);
  EXPECT_FALSE(found);
  EXPECT_EQ(FailedStep(disk()), FileStep::kList);
  // No wait and no change since: the name is looked for again, and found.
  EXPECT_EQ(Seen(), "4");
}

// On an image the disk's own changes are the only ones between two waits (its lock keeps the
// writers of this system out): each is seen at the next look.
class KeptLooksImageTest : public ImageTest {};

TEST_F(KeptLooksImageTest, WhatTheDiskChangedOnAnImageIsSeenAtOnce) {
  uint64_t offset = 0;
  MakeImage(ImageKind::kHardDisk16, "disk.img", &offset);
  DosDisk disk("C=" + Host("disk.img"), "/");
  disk.KeepLooksBetweenWaits();
  std::string refusal;
  ASSERT_EQ(disk.ImageRefusal(&refusal), 0) << refusal;
  LockHolder holder;
  ASSERT_EQ(disk.LockForRun("C:\\", &holder), 0);
  EXPECT_FALSE(disk.FileExists("C:\\NOTES.TXT"));
  ASSERT_EQ(disk.ReplaceFile("C:\\NOTES.TXT", Bytes("four")), 0);
  uint32_t size = 0;
  ASSERT_EQ(disk.FileSize("C:\\NOTES.TXT", &size), 0);
  EXPECT_EQ(size, 4u);
  ASSERT_EQ(disk.ReplaceFile("C:\\NOTES.TXT", Bytes("longer")), 0);
  ASSERT_EQ(disk.FileSize("C:\\NOTES.TXT", &size), 0);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(disk.Rename("C:\\NOTES.TXT", "C:\\MOVED.TXT"), 0);
  EXPECT_FALSE(disk.FileExists("C:\\NOTES.TXT"));
  EXPECT_TRUE(disk.FileExists("C:\\MOVED.TXT"));
  ASSERT_EQ(disk.Delete("C:\\MOVED.TXT"), 0);
  EXPECT_FALSE(disk.FileExists("C:\\MOVED.TXT"));
  ASSERT_EQ(disk.MakeDirectory("C:\\NEW"), 0);
  EXPECT_TRUE(disk.DirectoryExists("C:\\NEW"));
}

// A kept file of an image reads the file its name names: its records from one read in each
// epoch, and what the disk wrote there since.
TEST_F(KeptLooksImageTest, AKeptFileOfAnImageReadsWhatItsNameNames) {
  uint64_t offset = 0;
  MakeImage(ImageKind::kHardDisk16, "disk.img", &offset);
  DosDisk disk("C=" + Host("disk.img"), "/");
  disk.KeepLooksBetweenWaits();
  std::string refusal;
  ASSERT_EQ(disk.ImageRefusal(&refusal), 0) << refusal;
  LockHolder holder;
  ASSERT_EQ(disk.LockForRun("C:\\", &holder), 0);
  ASSERT_EQ(disk.ReplaceFile("C:\\LIST.DAT", Bytes("AAAABBBB")), 0);
  KeptFile file;
  ASSERT_EQ(disk.OpenKept("C:\\LIST.DAT", &file), 0);
  auto record = [&](uint32_t index, int* error) {
    uint8_t bytes[4] = {};
    *error = disk.ReadKeptRecord(&file, sizeof bytes, index, bytes);
    return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
  };
  int error = 0;
  EXPECT_EQ(record(1, &error), "BBBB");
  EXPECT_EQ(error, 0);
  const uint8_t written[4] = {'N', 'E', 'W', '1'};
  ASSERT_EQ(disk.WriteRecord("C:\\LIST.DAT", 4, 1, written), 0);
  EXPECT_EQ(record(1, &error), "NEW1");
  EXPECT_EQ(record(0, &error), "AAAA");
  record(2, &error);
  EXPECT_EQ(error, kDiskReadError);  // a record not wholly in the file
  bool readOnly = true;
  ASSERT_EQ(disk.SetReadOnlyAlone("C:\\LIST.DAT"), 0);
  ASSERT_EQ(disk.RefreshKept(&file, &readOnly), 0);
  EXPECT_TRUE(readOnly);
  ASSERT_EQ(disk.SetArchiveAlone("C:\\LIST.DAT"), 0);
  ASSERT_EQ(disk.Delete("C:\\LIST.DAT"), 0);
  record(0, &error);
  EXPECT_EQ(error, kFileNotFound);
}

}  // namespace
}  // namespace bv
