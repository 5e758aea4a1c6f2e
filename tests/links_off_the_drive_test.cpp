// TAV never writes off its drives: with the home directory's TAV.DAT or the root's
// AUTOEXEC.BAT a link to a file on no drive, the save of the add dialog, an activation on the
// main screen and one on the command line end in the run-time error report with access
// denied, and the file the link names keeps its bytes and its mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "host/disk/scratch_directory.h"
#include "host/terminal/dos_key.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

class LinksOffTheDriveTest : public TavMachine {
 protected:
  void SetUp() override {
    TavMachine::SetUp();
    outside_ = MakeScratchDirectory("bv-outside");
  }
  void TearDown() override {
    TavMachine::TearDown();
    RemoveScratchDirectory(outside_);
  }
  // The machine's file at `relative` becomes a link to a copy of itself on no drive.
  void LinkOffTheDrive(const std::string& relative) {
    const std::string inside = hostDir() + "/" + relative;
    const std::string copy = outside_ + "/" + std::filesystem::path(relative).filename().string();
    std::filesystem::copy_file(inside, copy, std::filesystem::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0644);
    // With its time, so that the root check still finds the root files as TAV left them.
    struct stat st;
    ASSERT_EQ(stat(inside.c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    kept_ = e2e::ReadHostFile(copy);
    keptPath_ = copy;
    std::filesystem::remove(inside);
    ASSERT_EQ(symlink(copy.c_str(), inside.c_str()), 0);
  }
  void ExpectOutsideUntouched() {
    EXPECT_EQ(e2e::ReadHostFile(keptPath_), kept_);
    struct stat st;
    ASSERT_EQ(stat(keptPath_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    size_t names = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(outside_)) ++names;
    EXPECT_EQ(names, 1u) << "a temporary file was made off the drive";
  }

  std::string outside_, kept_, keptPath_;
};

TEST_F(LinksOffTheDriveTest, NoRunWritesThroughALinkOffTheDrive) {
  struct Case {
    const char* what;
    const char* linked;
    std::function<void(LinksOffTheDriveTest&)> prepare;
  };
  const std::vector<Case> cases = {
      {"a save of the add dialog", "TAV/TAV.DAT",
       [](LinksOffTheDriveTest& m) {
         m.host().PushKey(Extended(scan::kF1));
         m.host().PushKeys("Work");
         for (int i = 0; i < 4; ++i) m.host().PushKey(Ordinary(13));
         m.host().PushKeys("n");
         m.host().PushKey(Extended(scan::kF10));
       }},
      {"an activation", "AUTOEXEC.BAT",
       [](LinksOffTheDriveTest& m) {
         m.host().PushKey(Extended(scan::kDown));
         m.host().PushKey(Ordinary(13));
       }},
      {"an activation on the command line", "AUTOEXEC.BAT",
       [](LinksOffTheDriveTest& m) { m.host().SetCommandTail(" /CONFIG2"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddEntry(1, "Office", "CONFIG1");
    AddEntry(2, "Home", "CONFIG2", "", StoredDay(30));
    MakeActive(1);
    c.prepare(*this);
    Run([&] { LinkOffTheDrive(c.linked); });
    EXPECT_EQ(end(), End::RuntimeError);
    EXPECT_EQ(exitCode(), 5);
    ExpectOutsideUntouched();
  }
}

}  // namespace
}  // namespace bv
