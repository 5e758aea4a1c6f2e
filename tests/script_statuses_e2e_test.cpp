// The statuses of TAV's commands for scripts, from the real tav: options as getopt_long reads
// them, a drive that cannot be written or lacks room, the second activation of the same
// configuration, and the commands beside an interactive TAV on a disk image. On the demo
// machine: DEFAULT active in the root files, WORK (cold restart by TAV.CFG is not set: warm),
// GAMES with the password "joystick".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "host/disk/dos_disk.h"
#include "host/disk/scratch_directory.h"
#include "program/status_numbers.h"
#include "tests/fixtures/beside_interactive_tav_fixture.h"
#include "tests/fixtures/fat_image_fixture.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

class ScriptStatusesE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-statuses");
    c_ = dir_ + "/m/c";
    const ProgramRun made =
        RunWithoutTerminal(ShellQuote(BuildPath("make-demo-machine")) + " " +
                               ShellQuote(dir_ + "/m") + " " + ShellQuote(BuildPath("dist")),
                           dir_);
    ASSERT_EQ(made.status, 0) << made.err;
    // The restart hook leaves a mark, so a test sees whether it ran.
    hook_ = dir_ + "/restart-hook";
    WriteHostFile(hook_, "#!/bin/sh\necho \"$1\" > " + ShellQuote(dir_ + "/restarted") + "\n");
    chmod(hook_.c_str(), 0755);
  }
  void TearDown() override {
    // An image made immutable is made writable again, so that the scratch directory goes.
    if (!image_.empty()) image::Shell("chattr -i " + image::Quoted(image_) + " 2>/dev/null");
    RemoveScratchDirectory(dir_);
  }

  // The demo machine copied into a hard-disk image; the commands then run on it.
  void MoveToImage() {
    std::filesystem::remove(c_ + "/TAV/TAV.EXE");  // the image has no room for a test build
    image_ = dir_ + "/hd.img";
    ASSERT_TRUE(image::MakeHardDisk(image_, {}));
    std::string output;
    ASSERT_EQ(image::Shell("cd " + image::Quoted(c_) + " && mcopy -s -m -i " +
                               image::Volume(image_) + " * ::/",
                           &output),
              0)
        << output;
  }

  std::vector<std::pair<std::string, std::string>> Environment() const {
    std::vector<std::pair<std::string, std::string>> environment = {
        {"BOOTVANE_DRIVES", "C=" + (image_.empty() ? c_ : image_)}};
    if (!image_.empty()) environment.push_back({"BOOTVANE_CWD", "C:\\TAV"});
    if (withHook_) environment.push_back({"BOOTVANE_RESTART", hook_});
    return environment;
  }

  ProgramRun Tav(const std::string& arguments, const std::optional<std::string>& input = {}) {
    return RunWithoutTerminal(ShellQuote(BuildPath("tav")) + " " + arguments,
                              image_.empty() ? c_ + "/TAV" : dir_, Environment(), input);
  }

  // Every byte of the machine: the drive's files, or the whole image.
  std::string Machine() {
    if (!image_.empty()) return ReadHostFile(image_);
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(c_)) {
      if (!entry.is_regular_file()) continue;
      all += entry.path().string() + "\n" + ReadHostFile(entry.path().string()) + "\n";
    }
    return all;
  }

  bool HookRan() { return std::filesystem::exists(dir_ + "/restarted"); }

  std::string dir_, c_, hook_, image_;
  bool withHook_ = true;
};

TEST_F(ScriptStatusesE2e, OptionsFollowTheLinuxRulesAndAMistypedOneIsRefusedWith64) {
  const std::string before = Machine();
  struct Case {
    const char* arguments;
    const char* err;
  };
  for (const Case& c : {
           Case{"--lsit", "tav: unknown option --lsit (tav --help lists the commands)\n"},
           Case{"--activate=GAMES --jsn", "tav: --activate: unknown option --jsn\n"},
           Case{"--list --jsn", "tav: --list: unknown option --jsn\n"},
           Case{"--list=WORK", "tav: --list takes no value (--list=WORK given)\n"},
           Case{"--json", "tav: --json goes with --list: tav --list --json\n"},
           Case{"--restart",
                "tav: --restart goes with --activate: tav --activate NAME --restart\n"},
           Case{"--diff --restart", "tav: --diff: unknown option --restart\n"},
           Case{"--check=", "tav: --check: the configuration's file name is empty\n"},
       }) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = Tav(c.arguments);
    EXPECT_EQ(run.status, kUnusableSettingStatus);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(Machine(), before);
  EXPECT_FALSE(HookRan());

  // --name=value is --name value.
  ProgramRun run = Tav("--check=WORK");
  EXPECT_EQ(run.status, kFoundDifferenceStatus) << run.err;
  EXPECT_NE(run.out.find("C:\\NET\\WORKGRP.SYS not found"), std::string::npos) << run.out;
  EXPECT_EQ(Tav("--diff=DEFAULT").status, 0);
  // A tail that does not begin with "--" stays the DOS program's: its texts, status 0.
  run = Tav("-lsit");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Invalid Parameters"), std::string::npos) << run.out;
}

TEST_F(ScriptStatusesE2e, EveryStatusOfTheTableComesFromTheRealTav) {
  withHook_ = false;  // the restarts end with 80 and 81
  struct Case {
    const char* name;
    std::string arguments;
    std::string input;
    int status;
  };
  // In this order: each case leaves the machine as the next one needs it.
  const std::vector<Case> cases = {
      {"an orderly end", "--list", "", 0},
      {"the root files are the active pair", "--diff", "", 0},
      {"a missing driver", "--check WORK", "", kFoundDifferenceStatus},
      {"a wrong use", "--activate", "", kUnusableSettingStatus},
      {"no such configuration", "--activate NOSUCH", "", kNoSuchConfigurationStatus},
      {"a password refused", "--activate=GAMES", "joy\n", kPasswordRefusedStatus},
      {"already active", "--activate DEFAULT", "", 0},
      {"a warm restart", "--activate GAMES", "joystick\n", kWarmRestartStatus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tav(c.arguments, c.input).status, c.status);
  }
  EXPECT_EQ(Tav("--diff WORK").status, kFoundDifferenceStatus);

  // The root edited by hand: 67, nothing written.
  WriteHostFile(c_ + "/CONFIG.SYS", "FILES=99\r\n");
  EXPECT_EQ(Tav("--activate WORK").status, kRootFilesDifferStatus);
  // An input/output error: a list cut short. One line with the DOS path and the error.
  const std::string list = ReadHostFile(c_ + "/TAV/TAV.DAT");
  WriteHostFile(c_ + "/TAV/TAV.DAT", list.substr(0, 1000));
  ProgramRun run = Tav("--list");
  EXPECT_EQ(run.status, kInputOutputStatus);
  EXPECT_EQ(run.err, "tav: reading C:\\TAV\\TAV.DAT: disk read error\n");
  WriteHostFile(c_ + "/TAV/TAV.DAT", list);
  // Not installed.
  std::filesystem::rename(c_ + "/TAV/TAV.CFG", c_ + "/TAV/TAV.OLD");
  EXPECT_EQ(Tav("--list").status, kNotInstalledStatus);
  std::filesystem::rename(c_ + "/TAV/TAV.OLD", c_ + "/TAV/TAV.CFG");
  // A home held by another program.
  const int held = open((c_ + "/TAV").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Tav("--activate WORK").status, kBusyStatus);
  close(held);
}

TEST_F(ScriptStatusesE2e, TheSecondActivationOfTheSameConfigurationWritesNothing) {
  ProgramRun run = Tav("--activate WORK");
  EXPECT_EQ(run.status, 0) << run.err;  // the hook's own status
  ASSERT_TRUE(HookRan());
  EXPECT_EQ(ReadHostFile(dir_ + "/restarted"), "warm\n");
  std::filesystem::remove(dir_ + "/restarted");

  const std::string before = Machine();
  const auto cfgTime = ModificationTime(c_ + "/TAV/TAV.CFG");
  run = Tav("--activate work");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "WORK is already active\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(HookRan()) << "no restart";
  EXPECT_EQ(Machine(), before);
  EXPECT_TRUE(SameTime(ModificationTime(c_ + "/TAV/TAV.CFG"), cfgTime));

  // --restart activates and restarts all the same.
  run = Tav("--activate WORK --restart");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Copying C:\\TAV\\WORK.A02 to C:\\AUTOEXEC.BAT"), std::string::npos);
  EXPECT_TRUE(HookRan());

  // Active, but the root no longer its pair byte for byte: not "already active", whether its
  // length changed or one byte of the same length did.
  const std::string autoexec = ReadHostFile(c_ + "/AUTOEXEC.BAT");
  std::string oneByte = autoexec;
  oneByte[oneByte.size() / 2] ^= 1;
  for (const std::string& edited : {autoexec + "REM\r\n", oneByte}) {
    WriteHostFile(c_ + "/AUTOEXEC.BAT", edited);
    run = Tav("--activate WORK");
    EXPECT_EQ(run.status, kRootFilesDifferStatus);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ScriptStatusesE2e, AnImageThatCannotBeWrittenIsRefusedWith73BeforeAnyWrite) {
  MoveToImage();
  // Root may write any file whatever its mode; an immutable one it may not.
  if (image::Shell("chattr +i " + image::Quoted(image_) + " 2>/dev/null") != 0) {
    GTEST_SKIP() << "chattr +i does not work on this file system";
  }
  const std::string before = Machine();
  // Reading goes on.
  EXPECT_EQ(Tav("--list").status, 0);
  const ProgramRun run = Tav("--activate GAMES", "joystick\n");
  EXPECT_EQ(run.status, kCannotWriteStatus);
  EXPECT_EQ(run.out, "");
  // One line, naming the file that could not be written.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_EQ(run.err.rfind("tav: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err,
            "tav: drive C: cannot be written (a read-only disk image, file system or drive); "
            "nothing was written\n");
  EXPECT_FALSE(HookRan());
  EXPECT_EQ(Machine(), before);
}

TEST_F(ScriptStatusesE2e, ANearlyFullImageIsRefusedWithTheRoomTheCopiesNeed) {
  MoveToImage();
  uint32_t free = 0;
  {
    DosDisk disk("C=" + image_, "/");
    ASSERT_EQ(disk.FreeSpace('C', &free), 0);
  }
  // GAMES's stored AUTOEXEC.BAT made two thirds of the free space: its copy no longer fits
  // beside the old root file.
  const std::string big = dir_ + "/GAMES.A03";
  std::string text;
  while (text.size() < free / 3 * 2) text += "REM A line that fills the disk\r\n";
  WriteHostFile(big, text);
  ASSERT_EQ(image::Shell("mcopy -o -i " + image::Volume(image_) + " " + image::Quoted(big) +
                         " ::/TAV/GAMES.A03"),
            0);
  const std::string before = Machine();
  const ProgramRun run = Tav("--activate GAMES", "joystick\n");
  EXPECT_EQ(run.status, kCannotWriteStatus);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("tav: C: has ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(" bytes free; the new AUTOEXEC.BAT and CONFIG.SYS need "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_EQ(Machine(), before);
  EXPECT_FALSE(HookRan());
}

TEST_F(ScriptStatusesE2e, BesideAnInteractiveTavOnAnImageReadersAnswerAndAWriterIsNamed) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
  MoveToImage();
  TmuxOptions o;
  o.command = ShellQuote(BuildPath("tav"));
  o.workingDirectory = dir_;
  o.environment = Environment();
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor("Games")) << s.Screen();

  ExpectReadersAnswerAndAWriterNamed([this](const std::string& a) { return Tav(a); },
                                     [this] { return Machine(); });

  // The interactive TAV still writes once it is asked to: Esc ends it with its exit screen.
  s.SendKeys({"Escape"});
  EXPECT_TRUE(s.WaitForExit().has_value());
  EXPECT_TRUE(image::Unlocked(image_));
  EXPECT_EQ(Tav("--activate WORK").status, 0);
  EXPECT_TRUE(HookRan());
}

}  // namespace
}  // namespace bv::e2e
