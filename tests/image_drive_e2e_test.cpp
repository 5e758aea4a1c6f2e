// The whole road on a FAT16 hard-disk image in a real terminal: INSTALL from a floppy
// directory A: into C:\TAV on the image, TAV's first run there (BOOTVANE_CWD=C:\TAV), F1 adding
// a second configuration imported from two files on the image, Enter activating it, and then a
// real PC emulator (DOSBox, headless) mounting the image and running the new AUTOEXEC.BAT,
// which leaves a marker that mtools reads back. fsck.fat checks the volume after each program.
// The same road on a block device: a loop device over the image, the whole disk or the
// partition alone, attached afresh for each program (as a card plugged in again) and detached
// before the checks, which read its backing file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/disk/fat/loop_device_fixture.h"
#include "host/disk/scratch_directory.h"
#include "tests/fixtures/fat_image_fixture.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

namespace fs = std::filesystem;

// How the drive names the disk: the image file, or a loop device over it.
enum class DriveKind { kImage, kWholeDiskDevice, kPartitionDevice };
struct DriveCase {
  DriveKind kind;
  const char* name;
};

class ImageDriveE2e : public ::testing::TestWithParam<DriveCase> {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
    dir_ = MakeScratchDirectory("bv-image-e2e");
    fs::copy(BuildPath("dist"), dir_ + "/a", fs::copy_options::recursive);
    image_ = dir_ + "/hd.img";
    // 64 MB, one FAT16 partition at sector 2048 (sfdisk's default), the boot files in its root:
    // room for TAV.EXE of a sanitizer build, which INSTALL copies there.
    std::string output;
    ASSERT_EQ(
        image::Shell("truncate -s 64M " + image::Quoted(image_) +
                         " && echo 'start=2048, type=6' | sfdisk -q " + image::Quoted(image_) +
                         " && mkfs.fat -F 16 --offset 2048 " + image::Quoted(image_) + " 64512",
                     &output),
        0)
        << output;
    Put("AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\n");
    Put("CONFIG.SYS", "FILES=30\r\nBUFFERS=20\r\n");
    // The configuration to import: its AUTOEXEC.BAT leaves a marker when it runs.
    Put("WORK.BAT", "@ECHO OFF\r\nECHO WORK BOOTED> C:\\MARKER.TXT\r\n");
    Put("WORK.SYS", "FILES=40\r\n");
  }
  void TearDown() override {
    loop_.reset();
    RemoveScratchDirectory(dir_);
  }

  // The drive-map value of the disk for the next program: the image, or a loop device attached
  // over it now ("" when none can be made: the test is skipped).
  std::string Drive() {
    loop_.reset();
    switch (GetParam().kind) {
      case DriveKind::kImage:
        return image_;
      case DriveKind::kWholeDiskDevice:
        loop_ = std::make_unique<LoopDevice>(image_);
        break;
      case DriveKind::kPartitionDevice:
        loop_ = std::make_unique<LoopDevice>(image_, 2048 * 512, uint64_t{64512} * 1024);
        break;
    }
    return loop_->Node();
  }
  // Detaches the loop device, so that the checks read what it wrote to its backing file.
  void Unplug() { loop_.reset(); }

  void Put(const std::string& name, const std::string& bytes) {
    WriteHostFile(dir_ + "/put", bytes);
    std::string output;
    ASSERT_EQ(image::Shell("mcopy -o -i " + image::Volume(image_) + " " +
                               image::Quoted(dir_ + "/put") + " ::" + name,
                           &output),
              0)
        << output;
  }
  std::string Get(const std::string& name) {
    std::string output;
    EXPECT_EQ(image::Shell("mtype -i " + image::Volume(image_) + " " + image::Quoted("::" + name),
                           &output),
              0)
        << output;
    return output;
  }

  TmuxOptions Options(const std::string& command, const std::string& drives) {
    TmuxOptions o;
    o.command = command;
    o.workingDirectory = dir_;
    o.environment = {{"BOOTVANE_DRIVES", drives}, {"PATH", "/usr/bin:/bin"}};
    return o;
  }

  std::string dir_, image_;
  std::unique_ptr<LoopDevice> loop_;
};

TEST_P(ImageDriveE2e, InstallFirstRunAddActivateAndBootInDosbox) {
  std::string drive = Drive();
  if (drive.empty()) GTEST_SKIP() << loop_->Why();
  {
    TmuxOptions o = Options(ShellQuote(dir_ + "/a/INSTALL.EXE"), "A=" + dir_ + "/a;C=" + drive);
    o.workingDirectory = dir_ + "/a";
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("Destination Path: C:\\TAV")) << s.Screen();
    s.SendKeys({"Enter"});
    EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
    EXPECT_NE(s.Screen().find("Installation Has Been Completed."), std::string::npos);
  }
  Unplug();
  EXPECT_EQ(image::FsckBeyondLostClusters(image_), "");
  EXPECT_EQ(Get("TAV/TAV.EXE"), ReadHostFile(dir_ + "/a/TAV.EX_"));

  drive = Drive();
  ASSERT_NE(drive, "");
  {
    TmuxOptions o = Options(ShellQuote(BuildPath("tav")), "C=" + drive);
    o.environment.push_back({"BOOTVANE_CWD", "C:\\TAV"});
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    // The first run: the boot drive, then the setup screen once.
    ASSERT_TRUE(s.WaitFor("Confirm [Y/N]:")) << s.Screen();
    s.SendKeys({"y"});
    ASSERT_TRUE(s.WaitFor("Change TAV Setup")) << s.Screen();
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForRow(7, "Configuration Selection")) << s.Screen();
    // F1: a second configuration, imported from C:\WORK.BAT and C:\WORK.SYS.
    s.SendKeys({"F1"});
    s.SendKeys({"W", "o", "r", "k", "Enter", "Enter", "Enter", "Enter"});
    ASSERT_TRUE(s.WaitFor("For This Configuration [Y/N]:")) << s.Screen();
    s.SendKeys({"y"});
    ASSERT_TRUE(s.WaitFor("Import AUTOEXEC.BAT:")) << s.Screen();
    std::vector<std::string> keys;
    for (const char* path : {"C:\\WORK.BAT", "C:\\WORK.SYS"}) {
      for (int i = 0; i < 20; ++i) keys.push_back("BSpace");
      for (int i = 0; i < 20; ++i) keys.push_back("DC");
      for (const char* c = path; *c != '\0'; ++c) keys.push_back(std::string(1, *c));
      keys.push_back("Enter");
    }
    s.SendKeys(keys);
    ASSERT_TRUE(s.WaitFor("Work")) << s.Screen();
    ASSERT_TRUE(s.WaitForRow(7, "Configuration Selection")) << s.Screen();
    // The bar to the new entry below the first, and Enter: the activation ends in a restart.
    s.SendKeys({"Down", "Enter"});
    EXPECT_EQ(s.WaitForExit(), 80) << s.Screen();
  }
  Unplug();
  EXPECT_EQ(image::FsckBeyondLostClusters(image_), "");
  const std::string autoexec = Get("AUTOEXEC.BAT");
  EXPECT_NE(autoexec.find("ECHO WORK BOOTED> C:\\MARKER.TXT"), std::string::npos) << autoexec;
  // The stored pair of slot 2 holds the same.
  std::string listing;
  image::Shell("mdir -b -i " + image::Volume(image_) + " ::TAV", &listing);
  const size_t stored = listing.find(".A02");
  ASSERT_NE(stored, std::string::npos) << listing;
  const size_t start = listing.rfind('/', stored) + 1;
  EXPECT_EQ(Get("TAV/" + listing.substr(start, stored + 4 - start)), autoexec) << listing;

  // DOSBox 0.74 takes a hard disk's geometry from an MBR laid out as FDISK writes it; sfdisk's
  // starts at sector 2048, so the geometry is given: 512-byte sectors, 63 a track, 16 heads.
  if (GetParam().kind != DriveKind::kImage) return;  // the emulator's road is the image's
  if (image::Shell("command -v dosbox") != 0) GTEST_SKIP() << "dosbox is not installed";
  WriteHostFile(dir_ + "/dosbox.conf",
                "[sdl]\noutput=surface\n[mixer]\nnosound=true\n[midi]\nmpu401=none\n"
                "mididevice=none\n");
  std::string output;
  EXPECT_EQ(image::Shell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf " +
                             image::Quoted(dir_ + "/dosbox.conf") + " -c " +
                             image::Quoted("imgmount c " + image_ + " -t hdd -size 512,63,16,130") +
                             " -c c: -c 'call c:\\autoexec.bat' -c exit",
                         &output),
            0)
      << output;
  EXPECT_EQ(Get("MARKER.TXT"), "WORK BOOTED\r\n") << output;
}

INSTANTIATE_TEST_SUITE_P(
    Drives, ImageDriveE2e,
    ::testing::Values(DriveCase{DriveKind::kImage, "Image"},
                      DriveCase{DriveKind::kWholeDiskDevice, "WholeDiskDevice"},
                      DriveCase{DriveKind::kPartitionDevice, "PartitionDevice"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv::e2e
