#include <unistd.h>

#include <cstdio>

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

class DosPathTest : public DiskTest {
 protected:
  // C: holds a mixed-case tree, D: is empty, E: is mapped to a directory that is missing.
  void SetUp() override {
    DiskTest::SetUp();
    MakeHostDir("c/tav");
    MakeHostDir("c/Sub/Deep");
    MakeHostDir("d/Dir");
    WriteHost("c/autoexec.bat", "x");
    WriteHost("c/README", "x");
    WriteHost("c/DUP.TXT", "upper");
    WriteHost("c/dup.txt", "lower");
    WriteHost("c/Sub/Deep/Leaf.Dat", "x");
  }
  std::string Drives() const {
    return "C=" + Host("c") + ";d=" + Host("d") + ";E=" + Host("missing");
  }
};

TEST_F(DosPathTest, ResolvesDosPathsToHostPaths) {
  DosDisk disk(Drives(), Host("c/tav"));
  struct Case {
    std::string dos;
    int error;
    std::string host;  // below the test directory
  };
  const std::vector<Case> cases = {
      {"C:\\AUTOEXEC.BAT", 0, "c/autoexec.bat"},
      {"c:\\autoexec.bat", 0, "c/autoexec.bat"},
      {"C:/AUTOEXEC.BAT", 0, "c/autoexec.bat"},
      {"..\\AUTOEXEC.BAT", 0, "c/autoexec.bat"},          // relative to C:\TAV
      {"NEW.TXT", 0, "c/tav/NEW.TXT"},                    // to be created, as spelled
      {"C:\\..\\..\\AUTOEXEC.BAT", 0, "c/autoexec.bat"},  // ".." stops at the root
      {"C:\\TAV\\.\\..\\SUB\\DEEP\\LEAF.DAT", 0, "c/Sub/Deep/Leaf.Dat"},
      {"C:\\SUB\\DEEP\\", 0, "c/Sub/Deep"},
      {"C:\\README.", 0, "c/README"},   // a final point: no extension
      {"C:\\DUP.TXT", 0, "c/DUP.TXT"},  // exact spelling first
      {"C:\\dup.txt", 0, "c/dup.txt"},
      {"C:\\Dup.Txt", 0, "c/DUP.TXT"},  // else first in sorted order
      {"C:", 0, "c/tav"},               // the drive's current directory
      {"C:\\", 0, "c"},
      {"D:FILE.TXT", 0, "d/FILE.TXT"},  // D:'s current directory is its root
      {"D:\\DIR\\X", 0, "d/Dir/X"},
      {"C:\\NOPE\\X.TXT", 3, ""},      // missing directory on the way
      {"C:\\AUTOEXEC.BAT\\X", 3, ""},  // a file is no directory
      {"E:\\X.TXT", 3, ""},            // mapped, but its directory is missing
      {"Q:\\X.TXT", 3, ""},            // not mapped
      {"1:\\X.TXT", 3, ""},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(disk.ToHostPath(c.dos, &host), c.error) << c.dos;
    if (c.error == 0) {
      EXPECT_EQ(host, Host(c.host)) << c.dos;
    }
  }
  std::string host;
  ASSERT_EQ(disk.ToHostPath("Z:\\", &host), 0);
  EXPECT_EQ(host, "/");
}

TEST_F(DosPathTest, StartsInTheDriveHoldingTheWorkingDirectory) {
  DosDisk inTav(Drives(), Host("c/tav"));
  EXPECT_EQ(inTav.CurrentDrive(), 'C');
  EXPECT_EQ(inTav.CurrentDirectory(), "C:\\TAV");
  EXPECT_EQ(inTav.CurrentDirectory('d'), "D:\\");

  DosDisk inRoot(Drives(), Host("c") + "/");
  EXPECT_EQ(inRoot.CurrentDirectory(), "C:\\");

  // The longest mapped prefix wins; a sibling whose name merely begins alike does not count.
  MakeHostDir("c/tavern");
  DosDisk nested("C=" + Host("c") + ";T=" + Host("c/tav"), Host("c/tav"));
  EXPECT_EQ(nested.CurrentDirectory(), "T:\\");
  DosDisk sibling("T=" + Host("c/tav"), Host("c/tavern"));
  EXPECT_EQ(sibling.CurrentDrive(), 'Z');

  // Outside every mapped drive: Z:, the host's root, named in capitals.
  DosDisk outside(Drives(), Host("d/Dir"));
  EXPECT_EQ(outside.CurrentDirectory(), "D:\\DIR");
  DosDisk unmapped("C=" + Host("c"), "/usr/bin");
  EXPECT_EQ(unmapped.CurrentDirectory(), "Z:\\USR\\BIN");
}

TEST_F(DosPathTest, DrivesSettingSkipsWhatItCannotUse) {
  DosDisk disk(";;c=" + Host("c") + ";X=relative/dir;Y;D=" + Host("d") + "/", Host("c"));
  EXPECT_TRUE(disk.DriveExists('C'));
  EXPECT_TRUE(disk.DriveExists('d'));
  EXPECT_FALSE(disk.DriveExists('X'));
  EXPECT_FALSE(disk.DriveExists('Y'));
  EXPECT_TRUE(disk.DriveExists('Z'));  // the host root unless mapped

  DosDisk mappedZ("Z=" + Host("d"), Host("c"));
  EXPECT_EQ(mappedZ.CurrentDrive(), 'Z');
  EXPECT_EQ(mappedZ.CurrentDirectory(), "Z:\\");
  EXPECT_EQ(mappedZ.ToDosPath("/usr/bin"), "");

  DosDisk missing(Drives(), Host("c"));
  EXPECT_FALSE(missing.DriveExists('E'));
  EXPECT_EQ(missing.SetCurrentDrive('E'), 3);
  EXPECT_EQ(missing.ChangeDirectory("E:\\"), 3);
  EXPECT_EQ(missing.CurrentDrive(), 'C');
}

TEST_F(DosPathTest, EachDriveKeepsItsOwnCurrentDirectory) {
  DosDisk disk(Drives(), Host("c/tav"));
  EXPECT_EQ(disk.ChangeDirectory("\\sub\\deep"), 0);
  EXPECT_EQ(disk.CurrentDirectory(), "C:\\SUB\\DEEP");
  EXPECT_EQ(disk.ChangeDirectory(".."), 0);
  EXPECT_EQ(disk.CurrentDirectory(), "C:\\SUB");

  // A drive letter makes that drive current as well; C: keeps its directory.
  EXPECT_EQ(disk.ChangeDirectory("D:\\DIR"), 0);
  EXPECT_EQ(disk.CurrentDrive(), 'D');
  EXPECT_EQ(disk.CurrentDirectory(), "D:\\DIR");
  EXPECT_EQ(disk.CurrentDirectory('C'), "C:\\SUB");
  std::string host;
  ASSERT_EQ(disk.ToHostPath("C:DEEP", &host), 0);
  EXPECT_EQ(host, Host("c/Sub/Deep"));

  EXPECT_EQ(disk.SetCurrentDrive('c'), 0);
  EXPECT_EQ(disk.CurrentDirectory(), "C:\\SUB");

  // A failed change leaves everything as it was.
  EXPECT_EQ(disk.ChangeDirectory("D:\\NOPE"), 3);
  EXPECT_EQ(disk.ChangeDirectory("C:\\AUTOEXEC.BAT"), 3);
  EXPECT_EQ(disk.ChangeDirectory(""), 3);
  EXPECT_EQ(disk.CurrentDrive(), 'C');
  EXPECT_EQ(disk.CurrentDirectory('D'), "D:\\DIR");
  EXPECT_EQ(disk.ChangeDirectory("C:\\..\\.."), 0);
  EXPECT_EQ(disk.CurrentDirectory(), "C:\\");
}

TEST_F(DosPathTest, TranslatesHostPathsToDosPaths) {
  ASSERT_EQ(symlink(Host("c").c_str(), Host("link").c_str()), 0);
  DosDisk disk("C=" + Host("link") + ";D=" + Host("d"), Host("c"));
  // getcwd reports the link's target; the drive mapped through the link still holds it.
  EXPECT_EQ(disk.CurrentDirectory(), "C:\\");
  EXPECT_EQ(disk.ToDosPath(Host("c/Sub/Deep")), "C:\\SUB\\DEEP");
  EXPECT_EQ(disk.ToDosPath(Host("link/tav")), "C:\\TAV");
  EXPECT_EQ(disk.ToDosPath(Host("d")), "D:\\");
  EXPECT_EQ(disk.ToDosPath(Host("d/Dir/../Dir/")), "D:\\DIR");
  EXPECT_EQ(disk.ToDosPath("/usr//bin"), "Z:\\USR\\BIN");
  EXPECT_EQ(disk.ToDosPath("relative/bin"), "");
  EXPECT_EQ(disk.ToDosPath(""), "");
}

TEST_F(DosPathTest, DirectoriesFilesAndTheNullDevice) {
  DosDisk disk(Drives(), Host("c"));
  EXPECT_TRUE(disk.DirectoryExists("C:\\TAV"));
  EXPECT_TRUE(disk.DirectoryExists("sub\\DEEP"));
  EXPECT_TRUE(disk.DirectoryExists("C:\\"));
  EXPECT_FALSE(disk.DirectoryExists("C:\\AUTOEXEC.BAT"));
  EXPECT_FALSE(disk.DirectoryExists("C:\\NOPE"));
  EXPECT_FALSE(disk.DirectoryExists("E:\\"));
  EXPECT_TRUE(disk.FileExists("Autoexec.Bat"));
  EXPECT_FALSE(disk.FileExists("C:\\TAV"));
  EXPECT_FALSE(disk.FileExists("C:\\CONFIG.SYS"));
  // DOS has NUL in every directory, so "D\NUL" opens exactly when D exists.
  EXPECT_TRUE(disk.FileExists("C:\\TAV\\NUL"));
  EXPECT_FALSE(disk.FileExists("C:\\NOPE\\NUL"));
  EXPECT_TRUE(disk.FileExists("C:\\NUL"));                 // a root
  EXPECT_FALSE(disk.FileExists("C:\\AUTOEXEC.BAT\\NUL"));  // a file is no directory
  EXPECT_FALSE(disk.FileExists("C:\\NOPE\\DEEP\\NUL"));
  EXPECT_FALSE(disk.FileExists("E:\\NUL"));  // a drive that does not exist
  std::vector<uint8_t> bytes{1};
  EXPECT_EQ(disk.ReadFile("C:\\SUB\\NUL", &bytes), 0);
  EXPECT_TRUE(bytes.empty());
}

// A file spelled on the host exactly as the path spells its name; the directories on the way
// match in any case.
// Lookups keep what they read of a directory; a name that another program creates, renames or
// removes there afterwards is still seen at once, whatever its case.
TEST_F(DosPathTest, NamesChangedByAnotherProgramAreSeenAtOnce) {
  DosDisk disk(Drives(), Host("c/tav"));
  EXPECT_FALSE(disk.FileExists("C:\\SUB\\NOTES.TXT"));
  WriteHost("c/Sub/notes.txt", "x");
  EXPECT_TRUE(disk.FileExists("C:\\SUB\\NOTES.TXT"));
  ASSERT_EQ(std::rename(Host("c/Sub/notes.txt").c_str(), Host("c/Sub/Other.txt").c_str()), 0);
  EXPECT_FALSE(disk.FileExists("C:\\SUB\\NOTES.TXT"));
  EXPECT_TRUE(disk.FileExists("C:\\SUB\\OTHER.TXT"));
  ASSERT_EQ(std::remove(Host("c/Sub/Other.txt").c_str()), 0);
  EXPECT_FALSE(disk.FileExists("C:\\SUB\\OTHER.TXT"));
  // And what the disk itself writes and renames.
  ASSERT_EQ(disk.ReplaceFile("C:\\SUB\\MADE.TXT", {'x'}), 0);
  ASSERT_EQ(disk.Rename("C:\\SUB\\MADE.TXT", "C:\\SUB\\MOVED.TXT"), 0);
  EXPECT_FALSE(disk.FileExists("c:\\sub\\made.txt"));
  EXPECT_TRUE(disk.FileExists("c:\\sub\\moved.txt"));
}

TEST_F(DosPathTest, FilesUnderTheirExactSpelling) {
  DosDisk disk(Drives(), Host("c"));
  EXPECT_TRUE(disk.FileExistsAsSpelled("C:\\SUB\\DEEP\\Leaf.Dat"));
  EXPECT_TRUE(disk.FileExistsAsSpelled("\\DUP.TXT"));
  EXPECT_TRUE(disk.FileExistsAsSpelled("C:\\README."));               // no extension
  EXPECT_FALSE(disk.FileExistsAsSpelled("C:\\SUB\\DEEP\\LEAF.DAT"));  // spelled otherwise
  EXPECT_FALSE(disk.FileExistsAsSpelled("C:\\AUTOEXEC.BAT"));
  EXPECT_FALSE(disk.FileExistsAsSpelled("C:\\sub"));  // a directory
  EXPECT_FALSE(disk.FileExistsAsSpelled("C:\\NOPE\\DUP.TXT"));
  EXPECT_FALSE(disk.FileExistsAsSpelled("C:\\TAV\\NUL"));
  EXPECT_FALSE(disk.FileExistsAsSpelled("C:\\*.TXT"));
  EXPECT_FALSE(disk.FileExistsAsSpelled("E:\\DUP.TXT"));
}

}  // namespace
}  // namespace bv
