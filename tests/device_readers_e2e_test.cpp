// TAV's commands on a block device beside other holders of it, from the real tav: beside an
// interactive TAV the commands that only look answer and --activate is refused naming it (and
// switches once TAV has ended); beside a program that holds the device exclusively, or a mount
// of it, they are refused with 75 and nothing is written. The device is a loop device over a
// hard-disk image holding the demo machine (DEFAULT active, WORK, GAMES).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/disk/fat/loop_device_fixture.h"
#include "host/disk/scratch_directory.h"
#include "program/status_numbers.h"
#include "tests/fixtures/beside_interactive_tav_fixture.h"
#include "tests/fixtures/fat_image_fixture.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

class DeviceReadersE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-device-readers");
    const std::string c = dir_ + "/m/c";
    const ProgramRun made =
        RunWithoutTerminal(ShellQuote(BuildPath("make-demo-machine")) + " " +
                               ShellQuote(dir_ + "/m") + " " + ShellQuote(BuildPath("dist")),
                           dir_);
    ASSERT_EQ(made.status, 0) << made.err;
    std::filesystem::remove(c + "/TAV/TAV.EXE");  // the image has no room for a test build
    image_ = dir_ + "/hd.img";
    ASSERT_TRUE(image::MakeHardDisk(image_, {}));
    std::string output;
    ASSERT_EQ(image::Shell("cd " + image::Quoted(c) + " && mcopy -s -m -i " +
                               image::Volume(image_) + " * ::/",
                           &output),
              0)
        << output;
    hook_ = dir_ + "/restart-hook";
    WriteHostFile(hook_, "#!/bin/sh\necho \"$1\" > " + ShellQuote(dir_ + "/restarted") + "\n");
    chmod(hook_.c_str(), 0755);
  }
  void TearDown() override {
    loop_.reset();
    RemoveScratchDirectory(dir_);
  }

  // The loop device over the image, its whole disk.
  bool Attach() {
    loop_ = std::make_unique<LoopDevice>(image_);
    return !loop_->Node().empty();
  }

  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"BOOTVANE_DRIVES", "C=" + loop_->Node()},
            {"BOOTVANE_CWD", "C:\\TAV"},
            {"BOOTVANE_RESTART", hook_}};
  }
  ProgramRun Tav(const std::string& arguments) {
    return RunWithoutTerminal(ShellQuote(BuildPath("tav")) + " " + arguments, dir_, Environment());
  }
  // Every byte of the device, read through it.
  std::string Device() { return ReadHostFile(loop_->Node()); }
  bool HookRan() { return std::filesystem::exists(dir_ + "/restarted"); }

  std::string dir_, image_, hook_;
  std::unique_ptr<LoopDevice> loop_;
};

TEST_F(DeviceReadersE2e, BesideAnInteractiveTavReadersAnswerAndAWriterIsNamed) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
  if (!Attach()) GTEST_SKIP() << loop_->Why();
  TmuxOptions o;
  o.command = ShellQuote(BuildPath("tav"));
  o.workingDirectory = dir_;
  o.environment = Environment();
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor("Games")) << s.Screen();

  ExpectReadersAnswerAndAWriterNamed([this](const std::string& a) { return Tav(a); },
                                     [this] { return Device(); });
  EXPECT_FALSE(HookRan());

  s.SendKeys({"Escape"});
  EXPECT_TRUE(s.WaitForExit().has_value());
  const ProgramRun run = Tav("--activate WORK");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HookRan());
}

// A helper process that opens the device exclusively (as a running mkfs or an emulator given
// the device does) and holds it until it is told to end.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const std::string& node) {
    int ready[2], end[2];
    if (pipe(ready) != 0 || pipe(end) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(end[1]);
      const int fd = open(node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
      const char held = fd >= 0 ? 'y' : 'n';
      (void)!write(ready[1], &held, 1);
      char byte;
      (void)!read(end[0], &byte, 1);  // until the test closes its end
      _exit(0);
    }
    close(ready[1]);
    close(end[0]);
    end_ = end[1];
    char held = 'n';
    held_ = pid_ > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
    close(ready[0]);
  }
  ~ExclusiveHolder() {
    if (end_ >= 0) close(end_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int end_ = -1;
  bool held_ = false;
};

// A mount of the device, undone when the test ends however it ends.
class DeviceMount {
 public:
  DeviceMount(const std::string& node, const std::string& point) : point_(point) {
    std::filesystem::create_directories(point);
    mounted_ =
        image::Shell("mount " + image::Quoted(node) + " " + image::Quoted(point), &why_) == 0;
  }
  ~DeviceMount() {
    if (mounted_) image::Shell("umount " + image::Quoted(point_));
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  std::string point_, why_;
  bool mounted_ = false;
};

// Each command that only looks, and --activate, against a holder not of this system: refused
// with 75 and one line that says what holds it, nothing written, no restart.
void ExpectEveryCommandRefused(const std::function<ProgramRun(const std::string&)>& tav,
                               const std::string& said) {
  for (const char* command :
       {"--list", "--list --json", "--diff", "--check WORK", "--activate WORK"}) {
    const ProgramRun run = tav(command);
    EXPECT_EQ(run.status, kBusyStatus) << command << ": " << run.err;
    EXPECT_EQ(run.out, "") << command;
    EXPECT_EQ(run.err.rfind("tav: BOOTVANE_DRIVES entry \"C=", 0), 0u) << command << run.err;
    EXPECT_NE(run.err.find(said), std::string::npos) << command << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << command << ": " << run.err;
  }
}

TEST_F(DeviceReadersE2e, ADeviceHeldExclusivelyByAnotherProgramRefusesEveryCommand) {
  if (!Attach()) GTEST_SKIP() << loop_->Why();
  const std::string before = Device();
  {
    ExclusiveHolder holder(loop_->Node());
    ASSERT_TRUE(holder.Held());
    ExpectEveryCommandRefused([this](const std::string& a) { return Tav(a); },
                              "the device is in use by another program");
  }
  EXPECT_TRUE(Device() == before) << "the device changed";
  EXPECT_FALSE(HookRan());
  // Held no more, the device answers again.
  EXPECT_EQ(Tav("--list").status, 0);
}

// The device mounted: an ext2 volume (the kernel here may have no FAT driver, and a mounted
// device is refused before anything of it is read), on a mount point with a blank in its name.
TEST_F(DeviceReadersE2e, AMountedDeviceRefusesEveryCommandNamingTheMountPoint) {
  std::string output;
  const std::string ext = dir_ + "/ext.img";
  if (image::Shell(
          "truncate -s 8M " + image::Quoted(ext) + " && mkfs.ext2 -q " + image::Quoted(ext),
          &output) != 0) {
    GTEST_SKIP() << "no volume to mount can be made here: " << output;
  }
  image_ = ext;
  if (!Attach()) GTEST_SKIP() << loop_->Why();
  const std::string point = dir_ + "/card reader";
  {
    DeviceMount mount(loop_->Node(), point);
    if (!mount.Mounted()) GTEST_SKIP() << "a volume cannot be mounted here: " << mount.Why();
    ExpectEveryCommandRefused([this](const std::string& a) { return Tav(a); },
                              "the device is mounted on " + point + "; unmount it first (umount '" +
                                  point + "', or udisksctl unmount -b " + loop_->Node() + ")");
  }
  // (The mount itself writes the volume's superblock, so its bytes are not compared.)
  EXPECT_FALSE(HookRan());
}

}  // namespace
}  // namespace bv::e2e
