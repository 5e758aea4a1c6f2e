// TAV's commands for scripts on a FAT16 hard-disk image: the demo machine's drive C: copied into
// the image with mtools, TAV's home found with BOOTVANE_CWD=C:\TAV. The commands read and write
// through the image as the programs do, and an image another program holds stops them all with
// status 75 before anything is read or written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "host/disk/scratch_directory.h"
#include "tests/fixtures/fat_image_fixture.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

class ScriptCommandsImageE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-script-image");
    const ProgramRun made =
        RunWithoutTerminal(ShellQuote(BuildPath("make-demo-machine")) + " " +
                               ShellQuote(dir_ + "/m") + " " + ShellQuote(BuildPath("dist")),
                           dir_);
    ASSERT_EQ(made.status, 0) << made.err;
    // The commands need no TAV.EXE on the drive (and the image has no room for a test build).
    std::filesystem::remove(dir_ + "/m/c/TAV/TAV.EXE");
    image_ = dir_ + "/hd.img";
    ASSERT_TRUE(image::MakeHardDisk(image_, {}));
    std::string output;
    // -m keeps the modification times, so the root files still match DEFAULT's stamps.
    ASSERT_EQ(image::Shell("cd " + image::Quoted(dir_ + "/m/c") + " && mcopy -s -m -i " +
                               image::Volume(image_) + " * ::/",
                           &output),
              0)
        << output;
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  ProgramRun Tav(const std::string& arguments, const std::optional<std::string>& input = {}) {
    return RunWithoutTerminal(ShellQuote(BuildPath("tav")) + " " + arguments, dir_,
                              {{"BOOTVANE_DRIVES", "C=" + image_}, {"BOOTVANE_CWD", "C:\\TAV"}},
                              input);
  }

  std::string dir_, image_;
};

TEST_F(ScriptCommandsImageE2e, TheCommandsWorkOnAnImageDrive) {
  ProgramRun run = Tav("--list");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("   3 GAMES    yes      no     GAMES.A03"), std::string::npos) << run.out;
  EXPECT_EQ(Tav("--diff").status, 0);
  run = Tav("--check WORK");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("C:\\TAV\\WORK.C02:9: DEVICE=C:\\NET\\WORKGRP.SYS: C:\\NET\\WORKGRP.SYS "
                         "not found\n"),
            std::string::npos)
      << run.out;

  run = Tav("--activate GAMES", "joystick\n");
  EXPECT_EQ(run.status, 80) << run.err;
  const std::map<std::string, std::string> files = image::Files(image_);
  EXPECT_EQ(files.at("AUTOEXEC.BAT"), files.at("TAV/GAMES.A03"));
  EXPECT_EQ(files.at("CONFIG.SYS"), files.at("TAV/GAMES.C03"));
  EXPECT_EQ(image::FsckBeyondLostClusters(image_), "");
  EXPECT_TRUE(image::Unlocked(image_));
}

TEST_F(ScriptCommandsImageE2e, AnImageAnotherProgramHoldsStopsEveryCommandWithStatus75) {
  const std::map<std::string, std::string> before = image::Files(image_);
  // An emulator running the image: a lock on the whole of it, as DOSBox or QEMU take it.
  const int fd = open(image_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  for (const char* arguments : {"--activate WORK", "--list --json", "--diff", "--check WORK"}) {
    SCOPED_TRACE(arguments);
    const ProgramRun run = Tav(arguments);
    EXPECT_EQ(run.status, 75);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tav: BOOTVANE_DRIVES entry \"C=" + image_ +
                           "\": the image is in use by another program (an emulator running "
                           "it?); close that program first\n");
  }
  close(fd);
  EXPECT_EQ(image::Files(image_), before);
  // Once it is free again, the commands go on.
  EXPECT_EQ(Tav("--diff").status, 0);
}

}  // namespace
}  // namespace bv::e2e
