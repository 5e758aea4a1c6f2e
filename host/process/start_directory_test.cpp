#include "host/process/start_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"

namespace bv {
namespace {

class StartDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeScratchDirectory("bv-start-directory"); }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  void Put(const std::string& relative) {
    const std::string path = dir_ + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
  }

  std::string dir_;
};

// TAV moves to \TAV of the first mapped drive holding TAV.CFG only when the directory it
// starts in holds none; a hidden TAV.CFG (vfat only) is never found, so it is not tested.
TEST_F(StartDirectoryTest, TavStartsInTheFirstInstallationOnTheDrivesWhenItsOwnDirectoryHasNone) {
  struct Case {
    std::string name;
    std::vector<std::string> files;  // under dir_: c/..., d/..., work/...
    std::string startIn;             // host directory under dir_
    std::string current;             // the DOS current directory afterwards
  };
  const std::vector<Case> cases = {
      {"outside the drives", {"c/TAV/TAV.CFG"}, "work", "C:\\TAV"},
      {"on the drive, elsewhere", {"c/TAV/TAV.CFG"}, "c/GAMES", "C:\\TAV"},
      {"a name in another case", {"c/tav/tav.cfg"}, "work", "C:\\TAV"},
      {"the first drive holding one", {"d/TAV/TAV.CFG"}, "work", "D:\\TAV"},
      {"C: before D:", {"c/TAV/TAV.CFG", "d/TAV/TAV.CFG"}, "work", "C:\\TAV"},
      {"its own directory holds one", {"c/TAV/TAV.CFG", "c/OTHER/TAV.CFG"}, "c/OTHER", "C:\\OTHER"},
      {"no installation anywhere", {"c/TAV/TAV.EXE"}, "c/GAMES", "C:\\GAMES"},
      {"a directory named TAV.CFG", {"c/TAV/TAV.CFG/x"}, "c/GAMES", "C:\\GAMES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveScratchDirectory(dir_);
    dir_ = MakeScratchDirectory("bv-start-directory");
    std::filesystem::create_directories(dir_ + "/c/GAMES");
    std::filesystem::create_directories(dir_ + "/d");
    std::filesystem::create_directories(dir_ + "/work");
    for (const std::string& file : c.files) Put(file);
    DosDisk disk("C=" + dir_ + "/c;D=" + dir_ + "/d", dir_ + "/" + c.startIn);
    StartInTavInstallation(disk);
    EXPECT_EQ(disk.CurrentDirectory(), c.current);
  }
}

// INSTALL installs from the directory it starts in when that holds a set, else from the set
// beside the program (the build tree's dist/) or under its prefix (lib/bootvane/dist).
TEST_F(StartDirectoryTest, InstallFindsTheSetThatCameWithItWhenStartedElsewhere) {
  Put("build/tav-install");
  Put("build/dist/TAV.EX_");
  Put("prefix/bin/tav-install");
  Put("prefix/lib/bootvane/dist/tav.ex_");
  Put("floppy/TAV.EX_");
  std::filesystem::create_directories(dir_ + "/home");
  EXPECT_EQ(InstallSourceDirectory(dir_ + "/floppy", dir_ + "/build/tav-install"),
            dir_ + "/floppy");
  EXPECT_EQ(InstallSourceDirectory(dir_ + "/home", dir_ + "/build/tav-install"),
            dir_ + "/build/dist");
  EXPECT_EQ(InstallSourceDirectory(dir_ + "/home", dir_ + "/prefix/bin/tav-install"),
            dir_ + "/prefix/lib/bootvane/dist");
  // No set anywhere: where it was started, and INSTALL says what is missing.
  EXPECT_EQ(InstallSourceDirectory(dir_ + "/home", dir_ + "/home/tav-install"), dir_ + "/home");
}

}  // namespace
}  // namespace bv
