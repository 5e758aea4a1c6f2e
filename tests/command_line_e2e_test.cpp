// `tav /WORK` in a real terminal against a machine made by the test: drive C: is a temporary
// directory with TAV installed in C:\TAV (its files built with the store's own record code),
// DEFAULT active in the root files and WORK stored beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/config_entry.h"
#include "store/setup_record.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kDefaultAutoexec = "REM Default / AUTOEXEC.BAT\r\nPATH C:\\DOS\r\n";
const std::string kDefaultConfig = "REM Default / CONFIG.SYS\r\nFILES=30\r\n";
const std::string kWorkAutoexec = "REM Work with network / AUTOEXEC.BAT\r\nNET START\r\n";
const std::string kWorkConfig = "REM Work with network / CONFIG.SYS\r\nFILES=40\r\nLASTDRIVE=Z\r\n";

// A row of the pane without the blanks a centred text stands between.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

class CommandLineE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    dir_ = MakeScratchDirectory("bv-cmdline-e2e");
    fs::create_directory(dir_ + "/TAV");

    // Every byte a text does not use carries a pattern, so that a write of anything but the
    // active fields shows.
    setup_.bytes.fill(0xA5);
    setup_.SetBootDrive("C:\\");
    setup_.SetHomeDirectory("C:\\TAV");
    setup_.SetRebootMode("W");
    setup_.SetEditorPath("Z:\\USR\\BIN\\VI");
    setup_.SetActiveDescription("Default");
    setup_.SetActiveAutoexecExt("A01");
    setup_.SetActiveConfigExt("C01");
    setup_.SetRunCount(7);
    setup_.SetRootReadOnly("N");
    setup_.SetUsingCache("N");
    setup_.SetCacheFileName("C:\\CACHE\\FLUSH.SH");
    setup_.SetCacheFlushCommand("NONE");

    slots_.assign(kSlotCount, ConfigEntry{});
    SetSlot(1, "Default", "DEFAULT");
    SetSlot(2, "Work with network", "WORK");

    // The stored files and the root files that are copies of DEFAULT carry the same times;
    // WORK's are of another day, with nanoseconds a copy must keep.
    Put("TAV/DEFAULT.A01", kDefaultAutoexec, 694429504, 0);
    Put("TAV/DEFAULT.C01", kDefaultConfig, 694429504, 0);
    Put("AUTOEXEC.BAT", kDefaultAutoexec, 694429504, 0);
    Put("CONFIG.SYS", kDefaultConfig, 694429504, 0);
    Put("TAV/WORK.A02", kWorkAutoexec, 736684830, 123456789);
    Put("TAV/WORK.C02", kWorkConfig, 736684832, 987654321);
  }

  void TearDown() override { RemoveScratchDirectory(dir_); }

  void SetSlot(int n, const std::string& description, const std::string& fileName) {
    ConfigEntry& e = slots_[n - 1];
    e.SetDescription(description);
    e.SetFileName(fileName);
    const SlotExtensionPair ext = SlotExtensions(n);
    e.SetAutoexecExt(ext.autoexecExt);
    e.SetConfigExt(ext.configExt);
  }

  void Put(const std::string& relative, const std::string& bytes, time_t seconds, long ns) {
    WriteHostFile(dir_ + "/" + relative, bytes);
    SetModificationTime(dir_ + "/" + relative, seconds, ns);
  }

  void WriteStore() { WriteStoreFiles(dir_ + "/TAV", setup_, slots_); }

  // A shell script of the test, executable.
  void PutScript(const std::string& relative, const std::string& body) {
    fs::create_directories(fs::path(dir_ + "/" + relative).parent_path());
    WriteHostFile(dir_ + "/" + relative, "#!/bin/sh\n" + body);
    fs::permissions(dir_ + "/" + relative, fs::perms::owner_all);
  }

  TmuxOptions Options(const std::string& tail) {
    WriteStore();
    TmuxOptions options;
    options.command = ShellQuote(BuildPath("tav")) + " " + tail;
    options.workingDirectory = dir_ + "/TAV";
    options.environment = {{"BOOTVANE_DRIVES", "C=" + dir_}};
    return options;
  }

  SetupRecord StoredSetup() { return ReadSetupFile(dir_ + "/TAV/TAV.CFG"); }

  std::string dir_;
  SetupRecord setup_;
  std::vector<ConfigEntry> slots_;
};

TEST_F(CommandLineE2eTest, ActivationByNameCopiesThePairAndRestartsWarm) {
  const std::string listBefore = [&] {
    WriteStore();
    return ReadHostFile(dir_ + "/TAV/TAV.DAT");
  }();
  TmuxSession s(Options("/WORK"));
  ASSERT_TRUE(s.Started());
  EXPECT_EQ(s.WaitForExit(), 80) << s.Screen();

  // Both stored files over the root files, with their times.
  EXPECT_EQ(ReadHostFile(dir_ + "/AUTOEXEC.BAT"), kWorkAutoexec);
  EXPECT_EQ(ReadHostFile(dir_ + "/CONFIG.SYS"), kWorkConfig);
  EXPECT_TRUE(
      SameTime(ModificationTime(dir_ + "/AUTOEXEC.BAT"), ModificationTime(dir_ + "/TAV/WORK.A02")));
  EXPECT_TRUE(
      SameTime(ModificationTime(dir_ + "/CONFIG.SYS"), ModificationTime(dir_ + "/TAV/WORK.C02")));

  // The three active fields and nothing else of the setup record; RunCount stays.
  SetupRecord expected = setup_;
  expected.SetActiveDescription("Work with network");
  expected.SetActiveAutoexecExt("A02");
  expected.SetActiveConfigExt("C02");
  EXPECT_EQ(StoredSetup().bytes, expected.bytes);
  EXPECT_EQ(StoredSetup().RunCount(), 7u);
  EXPECT_EQ(ReadHostFile(dir_ + "/TAV/TAV.DAT"), listBefore);

  // The last screen stays in the terminal, all 25 rows of it, and the restart line and the
  // shell's prompt follow below its last row: the pane of 25 rows scrolled it up two rows.
  ASSERT_TRUE(s.WaitForRow(25, "$"));
  const std::string screen = s.Screen();
  // The history may begin with what the pane held before the program cleared it.
  std::vector<std::string> rows = s.CaptureWithHistory();
  ASSERT_GE(rows.size(), 27u) << screen;
  rows.erase(rows.begin(), rows.end() - 27);
  EXPECT_EQ(rows[3], "Selected Configuration: WORK") << screen;
  EXPECT_EQ(rows[5], "Copying C:\\TAV\\WORK.A02 to C:\\AUTOEXEC.BAT") << screen;
  EXPECT_EQ(rows[6], "Copying C:\\TAV\\WORK.C02 to C:\\CONFIG.SYS") << screen;
  EXPECT_EQ(rows[25], "Warm restart requested.") << screen;
  EXPECT_EQ(rows[26], "$") << screen;
}

TEST_F(CommandLineE2eTest, RebootModeCRestartsCold) {
  setup_.SetRebootMode("C");
  TmuxSession s(Options("/work"));
  ASSERT_TRUE(s.Started());
  EXPECT_EQ(s.WaitForExit(), 81) << s.Screen();
  EXPECT_EQ(ReadHostFile(dir_ + "/AUTOEXEC.BAT"), kWorkAutoexec);
  EXPECT_NE(s.Screen().find("Cold restart requested."), std::string::npos) << s.Screen();
}

TEST_F(CommandLineE2eTest, RestartProgramRunsWithTheKindOfRestart) {
  PutScript("bin/restart", "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/restart-args\"\nexit 3\n");
  TmuxOptions options = Options("/WORK");
  options.environment.push_back({"BOOTVANE_RESTART", dir_ + "/bin/restart"});
  TmuxSession s(options);
  ASSERT_TRUE(s.Started());
  // The restart program takes the process over: its exit status is the one that ends it.
  EXPECT_EQ(s.WaitForExit(), 3) << s.Screen();
  EXPECT_EQ(ReadHostFile(dir_ + "/bin/restart-args"), "warm\n");
  EXPECT_EQ(ReadHostFile(dir_ + "/AUTOEXEC.BAT"), kWorkAutoexec);
}

TEST_F(CommandLineE2eTest, CacheProgramRunsAsAChildAndItsOutputIsWipedAfterIt) {
  // The cache program writes where TAV put the cursor, records its arguments, and waits for
  // the test to have seen its output before it ends.
  PutScript("CACHE/FLUSH.SH",
            "d=$(dirname \"$0\")\n"
            "printf '%s\\n' \"$@\" > \"$d/args\"\n"
            "printf 'CACHE FLUSHING NOW'\n"
            "i=0\n"
            "while [ ! -e \"$d/go\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n");
  setup_.SetUsingCache("Y");
  // Split at blanks and nothing else: no shell sees these words.
  setup_.SetCacheFlushCommand("/F $HOME * ;X");
  TmuxSession s(Options("/WORK"));
  ASSERT_TRUE(s.Started());

  // The program has the terminal, under the title TAV drew before it started.
  ASSERT_TRUE(s.WaitFor("CACHE FLUSHING NOW"));
  // Its output begins where TAV put the cursor: row 5, column 1.
  EXPECT_EQ(s.Row(5), "CACHE FLUSHING NOW") << s.Screen();
  EXPECT_NE(s.Row(1).find("Sending Disk Cache Flush Buffer Command"), std::string::npos)
      << s.Screen();
  WriteHostFile(dir_ + "/CACHE/go", "");

  EXPECT_EQ(s.WaitForExit(), 80) << s.Screen();
  EXPECT_EQ(ReadHostFile(dir_ + "/CACHE/args"), "/F\n$HOME\n*\n;X\n");
  // After it: the screen wiped below the title and the flushed lines drawn. The last screen
  // stays in the terminal, whole; the restart line and the shell's prompt follow below its
  // last row, each scrolling it up one row.
  ASSERT_TRUE(s.WaitForRow(25, "$"));
  const std::string screen = s.Screen();
  // The history may begin with what the pane held before the program cleared it.
  std::vector<std::string> rows = s.CaptureWithHistory();
  ASSERT_GE(rows.size(), 27u) << screen;
  rows.erase(rows.begin(), rows.end() - 27);
  for (const std::string& row : rows) EXPECT_EQ(row.find("CACHE FLUSHING NOW"), std::string::npos);
  EXPECT_EQ(Trimmed(rows[0]), "Sending Disk Cache Flush Buffer Command") << screen;
  EXPECT_EQ(Trimmed(rows[6]), "Please Stand By") << screen;
  EXPECT_EQ(rows[25], "Warm restart requested.") << screen;
  EXPECT_EQ(rows[26], "$") << screen;
}

}  // namespace
}  // namespace bv::e2e
