// TAV's main screen in a real terminal against a machine made by the test: drive C: is a
// temporary directory with TAV installed in C:\TAV (TAV.CFG and TAV.DAT built with the store's
// own record code), three stored configurations, the first one active in the root files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/config_entry.h"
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
  std::vector<std::string> autoexec, config;
  time_t stamp;  // modification time of both stored files
};

const std::vector<Configuration> kConfigurations = {
    {"Default Configuration", "DEFAULT", {"@ECHO OFF", "PATH C:\\DOS"}, {"FILES=30"}, 694429504},
    {"Work", "WORK", {"@ECHO OFF", "NET START"}, {"FILES=40", "LASTDRIVE=Z"}, 736684830},
    {"Games", "GAMES", {"CD \\GAMES"}, {"FILES=20", "BUFFERS=10"}, 767222400},
};

std::string DosText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The characters of a pane row one per screen column (the pane holds UTF-8: the shades and
// blocks of code page 437 take several bytes each).
std::vector<std::string> Columns(const std::string& row) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < row.size();) {
    const unsigned char lead = static_cast<unsigned char>(row[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    cells.push_back(row.substr(i, length));
    i += length;
  }
  return cells;
}

// The text of `length` columns from 1-based `column` of the row, blanks past its end.
std::string At(const std::string& row, int column, int length) {
  const std::vector<std::string> cells = Columns(row);
  std::string text;
  for (int c = column; c < column + length; ++c) {
    text += c - 1 < static_cast<int>(cells.size()) ? cells[c - 1] : " ";
  }
  return text;
}

class MainScreenE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    dir_ = MakeScratchDirectory("bv-mainscreen-e2e");
    fs::create_directory(dir_ + "/TAV");

    setup_.bytes = DistributedSetupRecord();
    setup_.SetRunCount(4);  // a used installation: no first-run set-up, no setup screen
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
      std::vector<std::string> autoexec{HeaderLine(c.description, FilePart::Autoexec)};
      autoexec.insert(autoexec.end(), c.autoexec.begin(), c.autoexec.end());
      std::vector<std::string> config{HeaderLine(c.description, FilePart::Config)};
      config.insert(config.end(), c.config.begin(), c.config.end());
      Put("TAV/" + StoredFileName(e, FilePart::Autoexec), DosText(autoexec), c.stamp);
      Put("TAV/" + StoredFileName(e, FilePart::Config), DosText(config), c.stamp + 2);
    }
    setup_.SetActiveDescription(kConfigurations[0].description);
    setup_.SetActiveAutoexecExt("A01");
    setup_.SetActiveConfigExt("C01");
    Put("AUTOEXEC.BAT", ReadHostFile(dir_ + "/TAV/DEFAULT.A01"), kConfigurations[0].stamp);
    Put("CONFIG.SYS", ReadHostFile(dir_ + "/TAV/DEFAULT.C01"), kConfigurations[0].stamp + 2);
  }

  void TearDown() override { RemoveScratchDirectory(dir_); }

  void Put(const std::string& relative, const std::string& bytes, time_t seconds) {
    WriteHostFile(dir_ + "/" + relative, bytes);
    SetModificationTime(dir_ + "/" + relative, seconds);
  }

  TmuxOptions Options() {
    WriteStoreFiles(dir_ + "/TAV", setup_, slots_);
    TmuxOptions options;
    options.command = ShellQuote(BuildPath("tav"));
    options.workingDirectory = dir_ + "/TAV";
    options.environment = {{"BOOTVANE_DRIVES", "C=" + dir_}};
    return options;
  }

  SetupRecord StoredSetup() { return ReadSetupFile(dir_ + "/TAV/TAV.CFG"); }

  // The root files are the stored pair of slot n, with the stored files' times.
  void ExpectRootHolds(int n) {
    const ConfigEntry& e = slots_[n - 1];
    const std::string a = dir_ + "/TAV/" + StoredFileName(e, FilePart::Autoexec);
    const std::string c = dir_ + "/TAV/" + StoredFileName(e, FilePart::Config);
    EXPECT_EQ(ReadHostFile(dir_ + "/AUTOEXEC.BAT"), ReadHostFile(a));
    EXPECT_EQ(ReadHostFile(dir_ + "/CONFIG.SYS"), ReadHostFile(c));
    EXPECT_TRUE(SameTime(ModificationTime(dir_ + "/AUTOEXEC.BAT"), ModificationTime(a)));
    EXPECT_TRUE(SameTime(ModificationTime(dir_ + "/CONFIG.SYS"), ModificationTime(c)));
  }

  std::string dir_;
  SetupRecord setup_;
  std::vector<ConfigEntry> slots_;
};

TEST_F(MainScreenE2eTest, TextsStandAtTheirRowsAndColumns) {
  TmuxSession s(Options());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
  const std::string screen = s.Screen();

  struct Place {
    int row, column;
    std::string text;
  };
  // "Default Configuration" has 21 characters: the active lines start at 40 - 34 div 2 = 23.
  const std::vector<Place> places = {
      {1, 26, "Bootvane v2.62"},
      {3, 23, "Active:  Default Configuration "},
      {4, 23, "Copied:  Default Configuration "},
      {7, 29, "Configuration Selection"},
      {9, 8, "Default Configuration"},
      {10, 8, "Work"},
      {11, 8, "Games"},
      {9, 61, "Commands"},
      {10, 59, " F1 Add"},
      {12, 59, " F2 Rename"},
      {14, 59, " F3 Delete"},
      {16, 60, "Edit Files"},
      {17, 56, " Alt-A Autoexec"},
      {19, 56, " Alt-C Config"},
      {19, 20, "  ENTER to Execute"},
      {22, 35, "TAV Commands"},
      {24, 3, " F4 Dir"},
      {24, 13, " F5 Env"},
      {24, 23, " F6 Info"},
      {24, 34, " F7 Setup"},
      {24, 46, " F8 Copy"},
      {24, 57, " F9 Boot"},
      {24, 68, " F10 Quit"},
  };
  for (const Place& p : places) {
    EXPECT_EQ(At(s.Row(p.row), p.column, static_cast<int>(Columns(p.text).size())), p.text)
        << "row " << p.row << " column " << p.column << "\n"
        << screen;
  }
  // The clock: a date mm/dd/yy at column 4 and a time "h:mm am" or "pm" ending by column 77.
  const std::string date = At(s.Row(1), 4, 8);
  EXPECT_EQ(date[2], '/') << date;
  EXPECT_EQ(date[5], '/') << date;
  const std::string time = At(s.Row(1), 70, 8);
  EXPECT_TRUE(time.find(" am") != std::string::npos || time.find(" pm") != std::string::npos)
      << time;
  // The backdrop, the scroll column and the box's shadow, in code page 437 drawn as Unicode.
  EXPECT_EQ(At(s.Row(6), 1, 1), "\u2591");
  EXPECT_EQ(At(s.Row(9), 53, 2), "\u25B2\u2584");
  EXPECT_EQ(At(s.Row(12), 53, 2), "\u2591\u2588");
  EXPECT_EQ(At(s.Row(19), 53, 2), "\u25BC\u2588");
  EXPECT_EQ(At(s.Row(20), 9, 3), "\u2580\u2580\u2580");

  s.SendKeys({"F10"});
  EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
}

// The bar moves with Down, End, Home and Up; Enter activates the entry under it: the root
// files become its stored pair with their times, the setup record names it, and the computer
// restarts (exit status 80 for a warm restart).
TEST_F(MainScreenE2eTest, EnterActivatesTheHighlightedConfiguration) {
  TmuxSession s(Options());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
  s.SendKeys({"Down", "Down", "Home", "End", "Up"});  // ends on the second entry
  s.SendKeys({"Enter"});
  EXPECT_EQ(s.WaitForExit(), 80) << s.Screen();
  ExpectRootHolds(2);
  const SetupRecord after = StoredSetup();
  EXPECT_EQ(after.ActiveDescription(), "Work");
  EXPECT_EQ(after.ActiveAutoexecExt(), "A02");
  EXPECT_EQ(after.ActiveConfigExt(), "C02");
  SetupRecord expected = setup_;
  expected.SetActiveDescription("Work");
  expected.SetActiveAutoexecExt("A02");
  expected.SetActiveConfigExt("C02");
  expected.SetRunCount(setup_.RunCount() + 1);
  EXPECT_EQ(after.bytes, expected.bytes);
  EXPECT_NE(s.Screen().find("Warm restart requested."), std::string::npos) << s.Screen();
}

// F8 copies the highlighted configuration and stays on the main screen; "Copied: " names it.
TEST_F(MainScreenE2eTest, F8CopiesWithoutRestart) {
  TmuxSession s(Options());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
  s.SendKeys({"End", "F8"});
  // "Games" (5 characters): "Copied: " at 40 - 18 div 2 = 31.
  ASSERT_TRUE(s.WaitForRow(4, "Copied:  Games")) << s.Screen();
  EXPECT_EQ(At(s.Row(4), 31, 16), "Copied:  Games  ") << s.Screen();
  EXPECT_EQ(At(s.Row(3), 23, 31), "Active:  Default Configuration ") << s.Screen();
  EXPECT_FALSE(s.Exited());
  ExpectRootHolds(3);
  EXPECT_EQ(StoredSetup().ActiveDescription(), "Games");

  // The root now holds the copy, so leaving brings no warning.
  s.SendKeys({"F10"});
  EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
  EXPECT_EQ(s.Screen().find("WARNING"), std::string::npos) << s.Screen();
}

// F10 and Esc leave with the exit screen: the banner centred on row 1, the rest cleared, the
// shell's prompt on row 4.
TEST_F(MainScreenE2eTest, LeavingShowsTheExitScreen) {
  for (const char* key : {"F10", "Escape"}) {
    SCOPED_TRACE(key);
    const std::string autoexecBefore = ReadHostFile(dir_ + "/AUTOEXEC.BAT");
    TmuxSession s(Options());
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
    s.SendKeys({key});
    EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
    ASSERT_TRUE(s.WaitForRow(4, "$")) << s.Screen();
    EXPECT_EQ(s.Row(1), std::string(33, ' ') + "Bootvane v2.62") << s.Screen();
    for (int row = 2; row <= 3; ++row) EXPECT_EQ(s.Row(row), "") << s.Screen();
    EXPECT_EQ(ReadHostFile(dir_ + "/AUTOEXEC.BAT"), autoexecBefore);
  }
}

// Ctrl-Z stops TAV with its screen left in the terminal and the shell's lines below it;
// fg brings the whole screen back, and the exit screen after F10 stays in the terminal (the
// program never went over to the alternate screen, whose end would wipe it).
TEST_F(MainScreenE2eTest, StoppedAndContinuedItStaysOnTheNormalScreen) {
  TmuxOptions o = Options();
  // An interactive shell with job control, to stop and continue TAV.
  o.command = "bash --norc --noprofile -i";
  o.environment.push_back({"PS1", "$ "});
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(1, "$"));
  s.SendText(ShellQuote(BuildPath("tav")));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
  s.SendKeys({"C-z"});
  ASSERT_TRUE(s.WaitFor("Stopped")) << s.Screen();
  ASSERT_TRUE(s.WaitForRow(25, "$")) << s.Screen();
  // The whole screen, its key bar on row 24 and the row under it, above the shell's lines.
  std::vector<std::string> rows = s.CaptureWithHistory();
  auto stopped = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.find("Stopped") != std::string::npos;
  });
  ASSERT_NE(stopped, rows.end());
  EXPECT_EQ(stopped->rfind("[1]", 0), 0u) << s.Screen();
  // bash puts an empty line of its own before the notice.
  ASSERT_GE(stopped - rows.begin(), 26) << s.Screen();
  EXPECT_EQ(*(stopped - 1), "") << s.Screen();
  EXPECT_EQ(At(*(stopped - 26), 26, 14), "Bootvane v2.62") << s.Screen();
  EXPECT_NE((stopped - 3)->find("F10 Quit"), std::string::npos) << s.Screen();
  s.SendText("fg");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
  ASSERT_TRUE(s.WaitForRow(9, "Default Configuration"));
  EXPECT_EQ(s.Screen().find("Stopped"), std::string::npos) << s.Screen();
  EXPECT_EQ(At(s.Row(1), 26, 14), "Bootvane v2.62") << s.Screen();
  s.SendKeys({"F10"});
  ASSERT_TRUE(s.WaitForRow(4, "$")) << s.Screen();
  EXPECT_EQ(s.Row(1), std::string(33, ' ') + "Bootvane v2.62") << s.Screen();
  for (int row = 2; row <= 3; ++row) EXPECT_EQ(s.Row(row), "") << s.Screen();
  s.SendText("echo tav-ended-$?");  // the status of the job that fg continued
  s.SendKeys({"Enter"});
  EXPECT_TRUE(s.WaitForRow(5, "tav-ended-0")) << s.Screen();
  s.SendText("exit");
  s.SendKeys({"Enter"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

// A root file edited by hand: leaving brings up the warning with the AUTOEXEC.BAT lines and
// the menu; Esc calls the exit off, 4 leaves.
TEST_F(MainScreenE2eTest, RootFileEditedByHandBringsUpTheWarning) {
  TmuxSession s(Options());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(24, "F10 Quit"));
  Put("AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS;C:\\NEW\r\n", kConfigurations[0].stamp + 600);

  s.SendKeys({"F10"});
  ASSERT_TRUE(s.WaitForRow(19, "Enter Selection [1-4]:")) << s.Screen();
  const std::string screen = s.Screen();
  struct Place {
    int row, column;
    std::string text;
  };
  // Column 0: centred between columns 10 and 70.
  const std::vector<Place> places = {
      {5, 0, "WARNING!!!   WARNING!!!   WARNING!!!   WARNING!!!"},
      {8, 0, "THE ACTIVE AUTOEXEC.BAT FILE DOES NOT MATCH"},
      {9, 0, "THE CURRENT ROOT DIRECTORY AUTOEXEC.BAT FILE."},
      {11, 0, "Please enter the corresponding number to"},
      {12, 0, "indicate your selection."},
      {14, 15, "1) Copy Current Selection Files to Root Directory"},
      {15, 15, "2) Copy Root Directory Files to Current Selection"},
      {16, 15, "3) Add Root Directory Files to Configuration List"},
      {17, 15, "4) Continue with Exiting to DOS"},
      {19, 0, "Enter Selection [1-4]:"},
  };
  for (const Place& p : places) {
    const int length = static_cast<int>(p.text.size());
    const int column = p.column != 0 ? p.column : (10 + 70 + 1 - length) / 2;
    EXPECT_EQ(At(s.Row(p.row), column, length), p.text) << "row " << p.row << "\n" << screen;
  }

  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForRow(7, "Configuration Selection")) << s.Screen();
  EXPECT_EQ(s.Screen().find("WARNING"), std::string::npos) << s.Screen();
  EXPECT_FALSE(s.Exited());

  s.SendKeys({"F10"});
  ASSERT_TRUE(s.WaitForRow(17, "4) Continue with Exiting to DOS")) << s.Screen();
  s.SendKeys({"4"});
  EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
  // Continuing leaves the root file as the user made it.
  EXPECT_EQ(ReadHostFile(dir_ + "/AUTOEXEC.BAT"), "@ECHO OFF\r\nPATH C:\\DOS;C:\\NEW\r\n");
}

}  // namespace
}  // namespace bv::e2e
