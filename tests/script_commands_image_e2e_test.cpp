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

#include "host/disk/fat/fat_volume.h"
#include "host/disk/scratch_directory.h"
#include "program/status_numbers.h"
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

// Whole-image bytes, read in one go.
std::string ImageBytes(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  bytes.resize(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
  if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) bytes.clear();
  close(fd);
  return bytes;
}

TEST_F(ScriptCommandsImageE2e, ACrossLinkedRootFileStopsTheActivationBeforeAnyWrite) {
  // The root AUTOEXEC.BAT's entry is made to start at TAV.DAT's first cluster: replacing it
  // would free TAV's own list.
  uint64_t entryAt = 0;
  uint32_t tavFirst = 0;
  {
    FatVolume volume;
    ASSERT_EQ(volume.Open(open(image_.c_str(), O_RDONLY | O_CLOEXEC), image::kPartitionOffset,
                          7168 * 1024, false),
              "");
    FatEntry autoexec, home, data;
    bool found = false;
    ASSERT_EQ(volume.Find(0, "AUTOEXECBAT", &autoexec, &found), 0);
    ASSERT_TRUE(found);
    ASSERT_EQ(volume.Find(0, "TAV        ", &home, &found), 0);
    ASSERT_TRUE(found);
    ASSERT_EQ(volume.Find(volume.DirectoryOf(home), "TAV     DAT", &data, &found), 0);
    ASSERT_TRUE(found);
    entryAt = image::kPartitionOffset + autoexec.offset;
    tavFirst = data.FirstCluster();
  }
  const int fd = open(image_.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const uint8_t first[2] = {static_cast<uint8_t>(tavFirst), static_cast<uint8_t>(tavFirst >> 8)};
  ASSERT_EQ(pwrite(fd, first, 2, static_cast<off_t>(entryAt + kEntryFirstClusterLow)), 2);
  close(fd);
  const std::string before = ImageBytes(image_);

  // Reading goes on; the activation is refused with the drive named, and nothing is written.
  EXPECT_EQ(Tav("--list").status, 0);
  const ProgramRun run = Tav("--activate WORK");
  // A command ends with a status of its table, never the DOS error number: 74, one line.
  EXPECT_EQ(run.status, kInputOutputStatus);
  EXPECT_EQ(run.err, "tav: C: is damaged: run CHKDSK or fsck.fat\n");
  EXPECT_EQ(ImageBytes(image_) == before, true) << "no byte of the image changed";
}

}  // namespace
}  // namespace bv::e2e
