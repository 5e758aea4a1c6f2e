#include "host/disk/start_settings.h"

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

// Drives C: (with C:\TAV\SUB and the file C:\TAV\TAV.CFG) and D:, the host working directory
// in neither, so the machine would start on Z:, the host's /.
class StartSettingsTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    MakeHostDir("c/tav/sub");
    MakeHostDir("d");
    MakeHostDir("elsewhere");
    WriteHost("c/tav/TAV.CFG", "setup");
  }
  DosDisk Disk() const { return DosDisk("C=" + Host("c") + ";D=" + Host("d"), Host("elsewhere")); }
};

TEST_F(StartSettingsTest, TheStartDirectoryBecomesCurrent) {
  struct Case {
    std::string value;
    char drive;
    std::string current;  // the current directory of that drive afterwards
  };
  const std::vector<Case> cases = {
      {"C:\\TAV", 'C', "C:\\TAV"},          {"c:/tav/sub", 'C', "C:\\TAV\\SUB"},
      {"C:\\TAV\\", 'C', "C:\\TAV"},        {"D:\\", 'D', "D:\\"},
      {"C:\\TAV\\SUB\\..", 'C', "C:\\TAV"}, {"Z:\\", 'Z', "Z:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    DosDisk disk = Disk();
    ASSERT_EQ(disk.CurrentDrive(), 'Z');
    EXPECT_EQ(EnterStartDirectory(disk, c.value), "");
    EXPECT_EQ(disk.CurrentDrive(), c.drive);
    EXPECT_EQ(disk.CurrentDirectory(), c.current);
    // The home directory's files are named without a directory from there.
    if (c.current == "C:\\TAV") {
      EXPECT_TRUE(disk.FileExists("TAV.CFG"));
    }
  }

  // Unset or empty: the host working directory decides, as without the setting.
  DosDisk disk("C=" + Host("c"), Host("c/tav"));
  EXPECT_EQ(EnterStartDirectory(disk, ""), "");
  EXPECT_EQ(disk.CurrentDirectory(), "C:\\TAV");
}

// One table for both settings: what each refuses, in the line that names it.
TEST_F(StartSettingsTest, UnusableDirectoriesAreNamedInOneLine) {
  struct Case {
    std::string value;
    std::string problem;
  };
  const std::string form =
      "a DOS directory is its drive letter, a colon and the path from the drive's root "
      "(write C:\\TAV)";
  const std::vector<Case> cases = {
      {"TAV", form},
      {"C:TAV", form},
      {"C:", form},
      {"\\TAV", form},
      {Host("c/tav"),
       "this is a host directory: name the DOS directory, its drive letter, a colon and the "
       "path from the drive's root (write C:\\TAV)"},
      {"Q:\\TAV", "drive Q: is not mapped (BOOTVANE_DRIVES)"},
      {"C:\\NOPE", "the directory does not exist"},
      {"C:\\NOPE\\TAV", "the directory does not exist"},
      {"C:\\TAV\\TAV.CFG", "this is not a directory"},
      {std::string("C:\\T\x01V"), "the directory does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    DosDisk disk = Disk();
    const std::string before = disk.CurrentDirectory();
    EXPECT_EQ(EnterStartDirectory(disk, c.value), "BOOTVANE_CWD \"" + c.value + "\": " + c.problem);
    EXPECT_EQ(disk.CurrentDirectory(), before);  // nothing was entered
    std::vector<std::string> directories;
    EXPECT_EQ(StartPathProblem(disk, "C:\\TAV;" + c.value + ";D:\\", &directories),
              "BOOTVANE_PATH entry \"" + c.value + "\": " + c.problem);
    EXPECT_TRUE(directories.empty());
  }
}

TEST_F(StartSettingsTest, StartPathEntriesInDosForm) {
  const DosDisk disk = Disk();
  std::vector<std::string> directories;
  EXPECT_EQ(StartPathProblem(disk, "c:/tav;;C:\\TAV\\SUB\\;D:\\;", &directories), "");
  EXPECT_EQ(directories, (std::vector<std::string>{"C:\\TAV", "C:\\TAV\\SUB", "D:\\"}));
  EXPECT_EQ(StartPathProblem(disk, "", &directories), "");
  EXPECT_TRUE(directories.empty());
}

}  // namespace
}  // namespace bv
