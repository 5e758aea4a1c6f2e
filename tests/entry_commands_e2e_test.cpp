// Changing, deleting and editing a configuration in a real terminal, against a machine made by
// the test: drive C: is a temporary directory with TAV installed in C:\TAV and three stored
// configurations, the first one active in the root files. The editor is a small script that
// appends a line to the file it is given. TAV is started from the drive's root and finds its
// home directory along PATH, so the editor only finds the bare name it is given when it runs
// in the home directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/config_entry.h"
#include "store/config_list.h"
#include "store/config_pair.h"
#include "store/distribution_data.h"
#include "store/setup_record.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

namespace fs = std::filesystem;

struct Configuration {
  std::string description, fileName;
  std::string autoexec, config;  // the stored files' bytes
};

const std::vector<Configuration> kConfigurations = {
    {"Default", "DEFAULT", "REM Default / AUTOEXEC.BAT\r\nPATH C:\\DOS\r\n",
     "REM Default / CONFIG.SYS\r\nFILES=30\r\n"},
    {"Work", "WORK", "REM Work / AUTOEXEC.BAT\r\n@ECHO OFF\r\nNET START\r\n",
     "REM Work / CONFIG.SYS\r\nFILES=40\r\n"},
    {"Games", "GAMES", "REM Games / AUTOEXEC.BAT\r\nCD \\GAMES\r\n",
     "REM Games / CONFIG.SYS\r\nFILES=20\r\n"},
};
constexpr time_t kStoredTime = 736684830;

// The editor: writes on the terminal, as an editor does, and appends a line to the file named
// by its argument, a name relative to the directory it is started in.
const std::string kEditorScript =
    "#!/bin/sh\nprintf '\\033[2J\\033[Hediting %s\\n' \"$1\"\n"
    "printf 'ECHO EDITED\\r\\n' >> \"$1\"\n";

class EntryCommandsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    dir_ = MakeScratchDirectory("bv-entry-e2e");
    fs::create_directory(dir_ + "/TAV");
    fs::create_directory(dir_ + "/UTILS");
    WriteHostFile(dir_ + "/UTILS/APPEND", kEditorScript);
    fs::permissions(dir_ + "/UTILS/APPEND", fs::perms::owner_all);

    setup_.bytes = DistributedSetupRecord();
    setup_.SetBootDrive("C:\\");
    setup_.SetHomeDirectory("C:\\TAV");
    setup_.SetEditorPath("C:\\UTILS\\APPEND");
    setup_.SetRunCount(4);  // a used installation: no first-run set-up, no setup screen
    setup_.SetActiveDescription("Default");
    setup_.SetActiveAutoexecExt("A01");
    setup_.SetActiveConfigExt("C01");
    const std::vector<uint8_t> list = DistributedConfigList();
    slots_.resize(kSlotCount);
    for (int n = 0; n < kSlotCount; ++n) {
      std::copy_n(list.begin() + n * kConfigEntrySize, kConfigEntrySize, slots_[n].bytes.begin());
    }
    for (size_t i = 0; i < kConfigurations.size(); ++i) {
      const Configuration& c = kConfigurations[i];
      ConfigEntry& e = slots_[i];
      e.SetDescription(c.description);
      e.SetFileName(c.fileName);
      Put("TAV/" + StoredFileName(e, FilePart::Autoexec), c.autoexec);
      Put("TAV/" + StoredFileName(e, FilePart::Config), c.config);
    }
    Put("AUTOEXEC.BAT", kConfigurations[0].autoexec);
    Put("CONFIG.SYS", kConfigurations[0].config);
    WriteStoreFiles(dir_ + "/TAV", setup_, slots_);
  }

  void TearDown() override { RemoveScratchDirectory(dir_); }

  void Put(const std::string& relative, const std::string& bytes) {
    WriteHostFile(dir_ + "/" + relative, bytes);
    SetModificationTime(dir_ + "/" + relative, kStoredTime);
  }

  TmuxOptions Options() {
    TmuxOptions options;
    options.command = "env " + ShellQuote("PATH=" + dir_ + "/TAV:/usr/bin:/bin") + " " +
                      ShellQuote(BuildPath("tav"));
    options.workingDirectory = dir_;
    options.environment = {{"BOOTVANE_DRIVES", "C=" + dir_}};
    return options;
  }

  std::string Home(const std::string& name) { return dir_ + "/TAV/" + name; }

  ConfigEntry SlotOnDisk(int n) {
    ConfigEntry e;
    const std::string list = ReadHostFile(Home("TAV.DAT"));
    EXPECT_EQ(list.size(), kSlotCount * kConfigEntrySize);
    if (list.size() >= n * kConfigEntrySize) {
      std::copy_n(list.begin() + (n - 1) * kConfigEntrySize, kConfigEntrySize, e.bytes.begin());
    }
    return e;
  }

  // Polls until the condition holds (about five seconds at most).
  template <typename Condition>
  static bool Eventually(Condition condition) {
    for (int i = 0; i < 250; ++i) {
      if (condition()) return true;
      struct timespec pause = {0, 20 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    return condition();
  }

  // The characters of `length` cells of a captured row.
  static std::string CellText(const std::vector<std::vector<TmuxSession::PaneCell>>& cells, int row,
                              int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += cells[row - 1][c - 1].ch;
    return text;
  }

  static bool SameCell(const TmuxSession::PaneCell& a, const TmuxSession::PaneCell& b) {
    return a.ch == b.ch && a.foreground == b.foreground && a.background == b.background &&
           a.bold == b.bold && a.underline == b.underline && a.blink == b.blink &&
           a.reverse == b.reverse;
  }

  // The information line of the rename dialog for a stored file on the host: its name, its
  // size and its DOS stamp (local time, the seconds rounded down to even).
  std::string InformationLine(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(Home(name).c_str(), &st), 0) << name;
    struct tm local {};
    localtime_r(&st.st_mtime, &local);
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d  %02d:%02d:%02d", local.tm_mon + 1,
                  local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min,
                  local.tm_sec / 2 * 2);
    return name + "  " + std::to_string(st.st_size) + "  " + stamp;
  }

  std::string dir_;
  SetupRecord setup_;
  std::vector<ConfigEntry> slots_;
};

// Alt-A hands WORK.A02 to the editor, which appends its line; the main screen comes back cell
// for cell, the file keeps its header, and F2 shows the new size.
TEST_F(EntryCommandsE2eTest, AltAEditsTheStoredFileWithTheUsersEditor) {
  TmuxSession s(Options());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
  s.SendKeys({"Down"});
  ASSERT_TRUE(s.WaitForRow(9, "Default"));
  const auto before = s.CaptureCells();

  s.SendKeys({"M-a"});
  const std::string edited = kConfigurations[1].autoexec + "ECHO EDITED\r\n";
  ASSERT_TRUE(Eventually([&] { return ReadHostFile(Home("WORK.A02")) == edited; }))
      << ReadHostFile(Home("WORK.A02"));
  // Rows 2 to 25 as they were; on row 1 the clock may have moved on.
  ASSERT_TRUE(Eventually([&] {
    const auto after = s.CaptureCells();
    if (after.size() != before.size()) return false;
    for (int row = 2; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (!SameCell(after[row - 1][column - 1], before[row - 1][column - 1])) return false;
      }
    }
    return CellText(after, 1, 13, 56) == CellText(before, 1, 13, 56);
  })) << s.Screen();
  // Nothing else was written into the file: the header still leads.
  EXPECT_EQ(ReadHostFile(Home("WORK.A02")), edited);
  EXPECT_EQ(ReadHostFile(Home("WORK.C02")), kConfigurations[1].config);

  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitFor("Rename Highlighted Configuration")) << s.Screen();
  const std::string info = InformationLine("WORK.A02");
  EXPECT_TRUE(s.WaitForRow(16, info)) << info;
  const auto cells = s.CaptureCells();
  EXPECT_EQ(CellText(cells, 16, 30, static_cast<int>(info.size())), info);
  EXPECT_EQ(CellText(cells, 16, 30, 14), "WORK.A02  " + std::to_string(edited.size()) + "  ");
  s.SendKeys({"Escape"});
  ASSERT_TRUE(Eventually([&] { return s.Row(9).find("Rename") == std::string::npos; }));
  s.SendKeys({"F10"});
  EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
  EXPECT_EQ(SlotOnDisk(2).AutoexecSize(), edited.size());
}

// F2 on WORK with the file name OFFICE: the entry and both stored files move to the new name.
TEST_F(EntryCommandsE2eTest, F2RenamesAConfigurationAndMovesItsFiles) {
  TmuxSession s(Options());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
  s.SendKeys({"Down", "F2"});
  ASSERT_TRUE(s.WaitFor("Rename Highlighted Configuration")) << s.Screen();
  s.SendKeys({"End"});
  s.SendText(" Office");
  s.SendKeys({"Enter", "DC", "DC", "DC", "DC"});
  s.SendText("office");
  s.SendKeys({"Enter", "Enter"});
  ASSERT_TRUE(s.WaitFor("Save Configuration Changes [Y/N]:")) << s.Screen();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(10, "Work Office")) << s.Screen();
  s.SendKeys({"F10"});
  EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();

  const ConfigEntry e = SlotOnDisk(2);
  EXPECT_EQ(e.Description(), "Work Office");
  EXPECT_EQ(e.FileName(), "OFFICE");
  EXPECT_FALSE(fs::exists(Home("WORK.A02")));
  EXPECT_FALSE(fs::exists(Home("WORK.C02")));
  EXPECT_EQ(ReadHostFile(Home("OFFICE.A02")),
            "REM Work Office / AUTOEXEC.BAT\r\n@ECHO OFF\r\nNET START\r\n");
  EXPECT_EQ(ReadHostFile(Home("OFFICE.C02")), "REM Work Office / CONFIG.SYS\r\nFILES=40\r\n");
  // The active configuration was another one: the root files are as they were.
  EXPECT_EQ(ReadHostFile(dir_ + "/AUTOEXEC.BAT"), kConfigurations[0].autoexec);
}

// F3 on GAMES, Y and Y: the slot is free and both stored files are gone.
TEST_F(EntryCommandsE2eTest, F3DeletesAConfigurationWithItsFiles) {
  TmuxSession s(Options());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
  s.SendKeys({"Down", "Down", "F3"});
  ASSERT_TRUE(s.WaitFor("Delete this Description [Y/N]:")) << s.Screen();
  s.SendKeys({"y"});
  ASSERT_TRUE(s.WaitFor("Delete Autoexec.Bat & Config.Sys [Y/N]:")) << s.Screen();
  s.SendKeys({"y"});
  ASSERT_TRUE(Eventually([&] { return !fs::exists(Home("GAMES.C03")); }));
  ASSERT_TRUE(Eventually([&] { return s.Row(11).find("Games") == std::string::npos; }))
      << s.Screen();
  s.SendKeys({"F10"});
  EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();

  EXPECT_FALSE(fs::exists(Home("GAMES.A03")));
  std::array<uint8_t, kConfigEntrySize> freed = slots_[2].bytes;
  freed[0] = 0;
  EXPECT_EQ(SlotOnDisk(3).bytes, freed);
  EXPECT_EQ(SlotOnDisk(2).Description(), "Work");
  EXPECT_TRUE(fs::exists(Home("WORK.A02")));
}

}  // namespace
}  // namespace bv::e2e
