// End-to-end tests in a real terminal: a program started in a detached tmux session of its
// own (a private tmux server, so tests never meet each other or the user's sessions), keys
// sent to it, the pane read back as text.
//
// The command runs as
//     sh -c '<command>; echo $? > <status file>; exec sh -i'
// so the program's last screen stays in the pane after it has ended, its exit status can be
// read, and the interactive shell that follows shows whether the terminal was left usable
// (its prompt is "$ ").
//
// Typical use:
//     if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
//     TmuxSession s({.command = BuildPath("tav"), .workingDirectory = dir,
//                    .environment = {{"BOOTVANE_DRIVES", "C=" + dir}}});
//     ASSERT_TRUE(s.WaitFor("Has Not Been Installed."));
//     s.SendKeys({"F1", "Down", "Enter"});
//     s.SendText("WORK");
//     EXPECT_EQ(s.Row(1), "Bootvane v2.62 Has Not Been Installed.");
//     EXPECT_EQ(s.WaitForExit(), 0);
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bv::e2e {

struct TmuxOptions {
  std::string command;           // a shell command line (quote arguments with ShellQuote)
  std::string workingDirectory;  // "" for the test's own
  // Set in the program's environment on top of the test's own. LANG and LC_ALL are C.UTF-8
  // unless given here.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string term = "screen";  // TERM inside the pane (tmux's own default)
  int columns = 80, rows = 25;
};

class TmuxSession {
 public:
  // True when the tmux program can be run.
  static bool Available();

  // Starts the session; a failure to start is a test failure (ADD_FAILURE) and leaves the
  // session unusable (Started() false).
  explicit TmuxSession(const TmuxOptions& options);
  ~TmuxSession();  // kills the session's tmux server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }

  // Keys by tmux name, each sent as a key press: "F1", "Up", "Home", "PPage", "NPage", "IC",
  // "DC", "BSpace", "Tab", "Enter", "Escape", "M-a" (Alt-A), "S-F1", "C-c", "a". The keys of
  // one call reach the program at once: an "Escape" followed by a letter in the same call is
  // read as Alt + that letter, as in any terminal, so wait for the Esc to be seen first.
  void SendKeys(const std::vector<std::string>& keys);
  // Text typed literally, character by character (UTF-8).
  void SendText(const std::string& text);

  // The visible pane, one string per row (rows of the pane, trailing blanks removed),
  // characters as UTF-8.
  std::vector<std::string> Capture();
  std::string Row(int row);  // 1-based
  // Every row the pane has shown, its scrolled-off history first and then the visible pane,
  // trailing blanks removed, the empty rows at its end dropped.
  std::vector<std::string> CaptureWithHistory();
  std::string Screen();  // all rows joined with '\n', for failure messages

  // The visible pane cell by cell with the video attributes tmux keeps for each cell:
  // cells[row - 1][column - 1]. Colours are numbers 0-15 (8-15 the bright ones), -1 the
  // terminal's default.
  struct PaneCell {
    std::string ch = " ";  // one character, UTF-8
    int foreground = -1, background = -1;
    bool bold = false, underline = false, blink = false, reverse = false;
    bool alternate = false;  // drawn from the alternate character set (ch is its letter)
  };
  std::vector<std::vector<PaneCell>> CaptureCells();

  // The cursor as 1-based row and column.
  std::pair<int, int> Cursor();

  // Polls the pane until the text appears anywhere on it (or on the given 1-based row);
  // the failure message holds the pane as it was last seen.
  ::testing::AssertionResult WaitFor(const std::string& text, int timeoutMs = 10000);
  ::testing::AssertionResult WaitForRow(int row, const std::string& text, int timeoutMs = 10000);

  // The exit status of the command, once it has ended (the shell's $?: 128 + N for a
  // signal N); nullopt (and a test failure) when it has not ended in time.
  std::optional<int> WaitForExit(int timeoutMs = 10000);
  bool Exited();  // without waiting

  // The process id of the command itself (the child of the pane's shell), 0 if none.
  int ProgramPid();

  // Resizes the pane's window.
  void Resize(int columns, int rows);

 private:
  std::vector<std::string> Tmux(const std::vector<std::string>& args, int* status = nullptr);

  std::string socket_;
  std::string target_;
  std::string dir_;  // the session's own temporary directory (status file)
  int rows_ = 25, columns_ = 80;
  bool started_ = false;
};

// A path in the build tree: $BOOTVANE_BUILD (set for the tests by CMake) or the directory
// above the test executable's own.
std::string BuildPath(const std::string& relative);

// A word for a shell command line: quoted so that the shell reads it as it is.
std::string ShellQuote(const std::string& word);

// A new empty temporary directory (removed by the test itself, e.g. with RemoveTree).
std::string MakeTempDirectory(const std::string& prefix = "bv-e2e");
void RemoveTree(const std::string& path);

}  // namespace bv::e2e
