// The command reader in a real terminal: function keys, cursor keys, Alt combinations and Esc
// typed into tmux arrive as the CommandCode TAV dispatches on, and a key outside the command
// table leaves the code of the key before it.
#include <string>
#include <vector>

#include "tests/fixtures/scratch_directory_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

TEST(CommandCodesInTerminal, KeysBecomeTheirCommandCodes) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
  const ScratchDirectory scratch("bv-command-e2e");
  const std::string& dir = scratch.path();
  {
    TmuxOptions o;
    o.command = ShellQuote(BuildPath("tests/fixtures/command-echo"));
    o.workingDirectory = dir;
    o.environment = {{"BOOTVANE_DRIVES", "C=" + dir}};
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitForRow(3, "Keys read: 0"));

    struct Case {
      std::string tmuxKey;  // one key press by tmux name, or a character typed
      bool typed;
      std::string shownKey;  // as the program shows the key read
      int code;
    };
    const std::vector<Case> cases{
        {"F1", false, "extended  59", 3},
        {"F2", false, "extended  60", 4},
        {"F3", false, "extended  61", 5},
        {"F4", false, "extended  62", 6},
        {"F5", false, "extended  63", 7},
        {"F6", false, "extended  64", 8},
        {"F7", false, "extended  65", 9},
        {"F8", false, "extended  66", 10},
        {"F9", false, "extended  67", 11},
        {"F10", false, "extended  68", 12},
        {"Up", false, "extended  72", 16},
        {"Down", false, "extended  80", 17},
        {"Right", false, "extended  77", 18},
        {"Left", false, "extended  75", 19},
        {"Home", false, "extended  71", 22},
        {"End", false, "extended  79", 23},
        {"PPage", false, "extended  73", 27},
        {"NPage", false, "extended  81", 28},
        {"IC", false, "extended  82", 21},
        {"DC", false, "extended  83", 20},
        {"M-a", false, "extended  30", 1},
        {"M-c", false, "extended  46", 2},
        {"Escape", false, "ordinary  27", 29},
        // Alt-X is not in the table: the code of Esc before it stays.
        {"M-x", false, "extended  45", 29},
        {"Enter", false, "ordinary  13", 13},
        {"BSpace", false, "ordinary   8", 15},
        {"Tab", false, "ordinary   9", 14},
        {"F11", false, "extended 133", 14},
        {"F12", false, "extended 134", 14},
        {"y", true, "ordinary 121", 24},
        {"7", true, "ordinary  55", 25},
        {" ", true, "ordinary  32", 26},
    };
    int count = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.tmuxKey);
      if (c.typed) {
        s.SendText(c.tmuxKey);
      } else {
        s.SendKeys({c.tmuxKey});
      }
      ++count;
      char code[8];
      std::snprintf(code, sizeof code, "%2d", c.code);
      const std::string expected =
          "Keys read: " + std::to_string(count) + "  Key: " + c.shownKey + "  CommandCode: " + code;
      EXPECT_TRUE(s.WaitForRow(3, expected));
    }
    s.SendText("Q");
    EXPECT_EQ(s.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace bv::e2e
