// The read-only screens of TAV's main screen in a real terminal, on the demo machine that
// make-demo-machine builds: the environment viewer (F5), the program information (F6) and the
// directory viewer (F4). Each returns to the main screen cell for cell as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "manager/grouped_number.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

using Cells = std::vector<std::vector<TmuxSession::PaneCell>>;

// The characters of `length` cells from 1-based (row, column).
std::string CellText(const Cells& cells, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += cells[row - 1][c - 1].ch;
  return text;
}

bool SameCell(const TmuxSession::PaneCell& a, const TmuxSession::PaneCell& b) {
  return a.ch == b.ch && a.foreground == b.foreground && a.background == b.background &&
         a.bold == b.bold && a.blink == b.blink && a.reverse == b.reverse;
}

// Row for row, but for the clock's time on row 1, which may have moved on.
void ExpectSameMainScreen(const Cells& before, const Cells& after) {
  ASSERT_EQ(before.size(), after.size());
  for (size_t row = 0; row < before.size(); ++row) {
    for (size_t column = 0; column < before[row].size(); ++column) {
      if (row == 0 && column >= 68) continue;
      EXPECT_TRUE(SameCell(before[row][column], after[row][column]))
          << "row " << row + 1 << " column " << column + 1 << ": '" << before[row][column].ch
          << "' became '" << after[row][column].ch << "'";
    }
  }
}

class ViewersE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    dir_ = MakeScratchDirectory("bv-viewers-e2e");
    const std::string command = ShellQuote(BuildPath("make-demo-machine")) + " " +
                                ShellQuote(dir_) + " " + ShellQuote(BuildPath("dist")) +
                                " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    c_ = dir_ + "/c";
  }

  void TearDown() override { RemoveScratchDirectory(dir_); }

  // TAV started as a user would from C:\TAV, in an environment of known strings, with the DOS
  // and TAV directories on PATH ahead of the host's own.
  TmuxOptions Options() {
    TmuxOptions o;
    o.command = "env -i TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                ShellQuote("PATH=" + c_ + "/DOS:" + c_ + "/TAV:/usr/bin:/bin") + " " +
                ShellQuote("BOOTVANE_DRIVES=C=" + c_) + " " + ShellQuote(BuildPath("tav"));
    o.workingDirectory = c_ + "/TAV";
    return o;
  }

  // Waits for the main screen with its clock drawn and keeps it.
  ::testing::AssertionResult OnMainScreen(TmuxSession& s) {
    if (!s.Started()) return ::testing::AssertionFailure() << "tmux did not start";
    if (auto bar = s.WaitForRow(24, "F10 Quit"); !bar) return bar;
    if (auto clock = s.WaitForRow(1, "/"); !clock) return clock;
    mainScreen_ = s.CaptureCells();
    return ::testing::AssertionSuccess();
  }

  // After the screen closed: the main screen as it was, and F10 still leaves as ever.
  void ExpectBackOnMainScreenAndLeave(TmuxSession& s) {
    ASSERT_TRUE(s.WaitForRow(7, "Configuration Selection")) << s.Screen();
    ExpectSameMainScreen(mainScreen_, s.CaptureCells());
    s.SendKeys({"F10"});
    EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
  }

  std::string dir_, c_;
  Cells mainScreen_;
};

TEST_F(ViewersE2eTest, EnvironmentShowsTheHostEnvironmentWithPathInDosForm) {
  TmuxSession s(Options());
  ASSERT_TRUE(OnMainScreen(s));

  s.SendKeys({"F5"});
  ASSERT_TRUE(s.WaitForRow(6, "DOS Environment")) << s.Screen();
  const Cells shown = s.CaptureCells();
  // The strings in their order, each on a line of its own from column 15.
  const std::vector<std::string> expected = {"TERM=screen", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                             "PATH=C:\\DOS;C:\\TAV;Z:\\USR\\BIN;Z:\\BIN",
                                             "BOOTVANE_DRIVES=C=" + c_.substr(0, 32)};
  std::vector<std::string> lines;
  for (int row = 8; row <= 12; ++row) lines.push_back(CellText(shown, row, 15, 50));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]) << s.Screen();
  }
  EXPECT_EQ(CellText(shown, 18, 15, 15), " ENTER Continue") << s.Screen();
  EXPECT_EQ(CellText(shown, 18, 55, 9), " ESC Exit") << s.Screen();

  s.SendKeys({"Enter"});
  ExpectBackOnMainScreenAndLeave(s);
}

TEST_F(ViewersE2eTest, ProgramInformation) {
  TmuxSession s(Options());
  ASSERT_TRUE(OnMainScreen(s));

  s.SendKeys({"F6"});
  ASSERT_TRUE(s.WaitForRow(6, "Program Information")) << s.Screen();
  const Cells shown = s.CaptureCells();
  EXPECT_EQ(CellText(shown, 8, 33, 14), "Bootvane v2.62") << s.Screen();
  EXPECT_EQ(CellText(shown, 18, 15, 15), " ENTER Continue") << s.Screen();

  s.SendKeys({"Escape"});
  ExpectBackOnMainScreenAndLeave(s);
}

// F4 on the demo machine's C:\DOS: the field starts from the current directory, the text is
// typed in lower case, and the listing names every file there with its size and the totals.
TEST_F(ViewersE2eTest, DirectoryOfTheDemoMachine) {
  std::vector<std::string> names;
  uintmax_t bytes = 0;
  for (const auto& e : std::filesystem::directory_iterator(c_ + "/DOS")) {
    if (!e.is_regular_file()) continue;
    std::string name = e.path().filename().string();
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    names.push_back(name);
    bytes += e.file_size();
  }
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());

  TmuxSession s(Options());
  ASSERT_TRUE(OnMainScreen(s));
  s.SendKeys({"F4"});
  ASSERT_TRUE(s.WaitForRow(10, "Directory Selection")) << s.Screen();
  EXPECT_EQ(CellText(s.CaptureCells(), 12, 44, 20), "C:\\TAV\\*.*          ") << s.Screen();
  s.SendKeys(std::vector<std::string>(20, "DC"));
  s.SendText("c:\\dos\\");
  ASSERT_TRUE(s.WaitForRow(12, "C:\\DOS\\")) << s.Screen();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(1, "Directory Search")) << s.Screen();

  const Cells shown = s.CaptureCells();
  EXPECT_EQ(CellText(shown, 3, 21, 10), "C:\\DOS\\*.*") << s.Screen();
  const std::string files = std::to_string(names.size());
  EXPECT_EQ(CellText(shown, 4, 21, static_cast<int>(files.size()) + 1), files + " ") << s.Screen();
  const std::string used = GroupedNumber(bytes, 9);
  EXPECT_EQ(CellText(shown, 3, 62, static_cast<int>(used.size()) + 1), used + " ") << s.Screen();
  EXPECT_EQ(CellText(shown, 8, 3, 23), "." + std::string(17, ' ') + "<DIR>") << s.Screen();
  EXPECT_EQ(CellText(shown, 9, 3, 23), ".." + std::string(16, ' ') + "<DIR>") << s.Screen();
  // The first page: "." and ".." and 43 files.
  for (size_t i = 0; i < names.size() && i < 43; ++i) {
    const int n = static_cast<int>(i) + 2;  // after "." and ".."
    const int row = 8 + n % 15, column = 3 + n / 15 * 26;
    EXPECT_EQ(CellText(shown, row, column, static_cast<int>(names[i].size())), names[i])
        << s.Screen();
  }
  EXPECT_EQ(CellText(shown, 7, 1, 3), "\u250C\u2500\u2500") << s.Screen();
  EXPECT_EQ(CellText(shown, 23, 79, 1), "\u2518") << s.Screen();
  // One page ends with Continue (Enter closes it); more end it with More (Esc leaves at once).
  const bool onePage = names.size() <= 43;
  const std::string button = onePage ? " ENTER Continue" : " PgDn More";
  EXPECT_EQ(CellText(shown, 24, 4, static_cast<int>(button.size())), button) << s.Screen();

  s.SendKeys({onePage ? "Enter" : "Escape"});
  ExpectBackOnMainScreenAndLeave(s);
}

}  // namespace
}  // namespace bv::e2e
