// The host layer in a real terminal: keys as a PC delivers them, the last screen left in the
// terminal, the run-time error report, restarts, signals, a terminal too small, programs
// started with the terminal handed over, and the colour choice.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "host/disk/scratch_directory.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

class HostTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
    dir_ = MakeScratchDirectory("bv-host-e2e");
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  TmuxOptions Probe(const std::string& arguments) {
    TmuxOptions o;
    o.command = ShellQuote(BuildPath("tests/fixtures/host-probe")) + " " + arguments;
    o.workingDirectory = dir_;
    o.environment = {{"BOOTVANE_DRIVES", "C=" + dir_}};
    return o;
  }

  std::string Script(const std::string& name, const std::string& body) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
  }

  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The shell after the program answers a command: the terminal was given back in order
  // (a terminal left raw would not turn Enter into a line end, one left without echo would
  // not show the command).
  void ExpectUsableTerminal(TmuxSession& s) {
    ASSERT_TRUE(s.Exited());
    s.SendText("echo usable-$((6*7))");
    EXPECT_TRUE(s.WaitFor("echo usable-$((6*7))"));
    s.SendKeys({"Enter"});
    EXPECT_TRUE(s.WaitFor("usable-42"));
  }

  // What the terminal holds, history included, once the probe's screen has been followed by
  // `lines` more lines: the probe's 25 rows, whole, and then those lines. The pane has 25
  // rows, so each line written below the screen scrolled it up one row into the history.
  // The history may begin with what the pane held before the program cleared it.
  std::vector<std::string> ScreenAndLinesBelow(TmuxSession& s, size_t lines) {
    std::vector<std::string> all = s.CaptureWithHistory();
    EXPECT_GE(all.size(), 25 + lines) << s.Screen();
    if (all.size() > 25 + lines) all.erase(all.begin(), all.end() - (25 + lines));
    all.resize(25 + lines);
    EXPECT_EQ(all[0].rfind("Host probe: ", 0), 0u) << all[0];
    EXPECT_EQ(all[24], std::string(74, ' ') + "END25");
    return all;
  }

  std::string dir_;
};

TEST_F(HostTerminal, KeysArriveAsThePcKeyboardDeliversThem) {
  struct KeyCase {
    std::vector<std::string> tmuxKeys;  // one key press, by tmux name
    std::string literal;                // or typed text
    int ch, scan;
  };
  const std::vector<KeyCase> cases = {
      {{"F1"}, "", 0, 59},     {{"F5"}, "", 0, 63},    {{"F10"}, "", 0, 68},
      {{"F11"}, "", 0, 133},   {{"F12"}, "", 0, 134},  {{"Up"}, "", 0, 72},
      {{"Down"}, "", 0, 80},   {{"Left"}, "", 0, 75},  {{"Right"}, "", 0, 77},
      {{"Home"}, "", 0, 71},   {{"End"}, "", 0, 79},   {{"PPage"}, "", 0, 73},
      {{"NPage"}, "", 0, 81},  {{"IC"}, "", 0, 82},    {{"DC"}, "", 0, 83},
      {{"M-a"}, "", 0, 30},    {{"M-c"}, "", 0, 46},   {{"M-x"}, "", 0, 45},
      {{"Escape"}, "", 27, 0}, {{"Enter"}, "", 13, 0}, {{"BSpace"}, "", 8, 0},
      {{"Tab"}, "", 9, 0},     {{"C-c"}, "", 3, 0},    {{}, "a", 'a', 0},
      {{}, "Z", 'Z', 0},       {{}, "7", '7', 0},      {{}, "\xC3\xA9", 0x82, 0},  // é
      {{"S-F1"}, "", 0, 84},   {{"C-F2"}, "", 0, 95},  {{"C-Left"}, "", 0, 115},
  };
  TmuxOptions o;
  o.command = ShellQuote(BuildPath("tests/fixtures/key-echo"));
  o.workingDirectory = dir_;
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(1, "Key echo: press keys, q ends."));
  int n = 0;
  for (const KeyCase& c : cases) {
    ++n;
    if (c.literal.empty()) {
      s.SendKeys(c.tmuxKeys);
    } else {
      s.SendText(c.literal);
    }
    const std::string expected =
        "#" + std::to_string(n) + " KEY " + std::to_string(c.ch) + " " + std::to_string(c.scan);
    // Each key is seen before the next is sent: an Esc followed at once by a letter is
    // Alt + that letter, as in any terminal.
    EXPECT_TRUE(s.WaitFor(expected)) << "key " << (c.literal.empty() ? c.tmuxKeys[0] : c.literal);
  }
  s.SendText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  // The cursor stood after "Bye." on the last row: the prompt comes on a row of its own.
  ASSERT_TRUE(s.WaitForRow(25, "$"));
  EXPECT_EQ(s.Row(24), "Bye.");
  EXPECT_EQ(s.Row(25), "$");
}

TEST_F(HostTerminal, TheLastScreenStaysWithTheCursorWhereTheProgramPutIt) {
  struct Case {
    std::string term, locale;
    std::string row2;  // CP437 AE D9, B0, F0, the arrows 18 19 1E 1F and a frame corner
  };
  const std::vector<Case> cases = {
      {"screen", "C.UTF-8",
       "\u00AB\u2518 \u2591 \u2261 \u2191\u2193\u25B2\u25BC \u2554\u2550\u2557"},
      {"xterm-256color", "C.UTF-8",
       "\u00AB\u2518 \u2591 \u2261 \u2191\u2193\u25B2\u25BC \u2554\u2550\u2557"},
      // Its cursor movement carries padding, which is worked out, never written out ("$<5>").
      {"vt100", "C.UTF-8",
       "\u00AB\u2518 \u2591 \u2261 \u2191\u2193\u25B2\u25BC \u2554\u2550\u2557"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term + " " + c.locale);
    TmuxOptions o = Probe("end 3");
    o.term = c.term;
    o.environment.push_back({"LC_ALL", c.locale});
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    EXPECT_EQ(s.WaitForExit(), 3);
    ASSERT_TRUE(s.WaitForRow(4, "$"));
    EXPECT_EQ(s.Row(1), "Host probe: end");
    EXPECT_EQ(s.Row(2), c.row2);
    EXPECT_EQ(s.Row(25), std::string(74, ' ') + "END25");
    EXPECT_EQ(s.Row(4), "$");  // the prompt on the cursor's row
    ExpectUsableTerminal(s);
    EXPECT_EQ(s.Screen().find("$<"), std::string::npos) << s.Screen();
  }
}

TEST_F(HostTerminal, ATerminalThatCannotPlaceTheCursorIsRefused) {
  struct Case {
    std::string term, says;
  };
  const std::vector<Case> cases = {
      {"dumb", "tav: the terminal type \"dumb\" cannot place the cursor"},
      {"bootvane-no-such-terminal",
       "tav: the terminal type \"bootvane-no-such-terminal\" is not known here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TmuxOptions o;
    o.command = ShellQuote(BuildPath("tav")) + " 2>" + ShellQuote(dir_ + "/err");
    o.workingDirectory = dir_;
    o.environment = {{"BOOTVANE_DRIVES", "C=" + dir_}};
    o.term = c.term;
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    EXPECT_EQ(s.WaitForExit(), 64);
    std::string err = ReadFile("err");
    EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;  // one line
  }
}

TEST_F(HostTerminal, ALocaleWithoutUnicodeDrawsThroughTheAlternateCharacterSet) {
  // Row 2 holds CP437 AE D9, B0, F0, the arrows 18 19 1E 1F and a frame corner: the lines,
  // the shade and the arrows come from the terminal's own line-drawing set (VT100 letters
  // drawn while shifted out), the rest as plain stand-ins; nothing becomes "#".
  struct Cell {
    int column;
    std::string ch;
    bool alternate;
  };
  const std::vector<Cell> expected = {
      {1, "<", false}, {2, "j", true},  {4, "a", true},  {6, "=", false},
      {8, "-", true},  {9, ".", true},  {10, "-", true}, {11, ".", true},
      {13, "l", true}, {14, "q", true}, {15, "k", true},
  };
  TmuxOptions o = Probe("wait");
  o.environment.push_back({"LANG", "C"});
  o.environment.push_back({"LC_ALL", ""});
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(3, "Waiting for a key"));
  std::vector<std::vector<TmuxSession::PaneCell>> cells = s.CaptureCells();
  for (const Cell& c : expected) {
    const TmuxSession::PaneCell& cell = cells[1][c.column - 1];
    EXPECT_EQ(cell.ch, c.ch) << "column " << c.column;
    EXPECT_EQ(cell.alternate, c.alternate) << "column " << c.column;
  }
  EXPECT_EQ(s.Row(2).find('#'), std::string::npos) << s.Row(2);
  s.SendText("k");
  EXPECT_EQ(s.WaitForExit(), 0);
  ExpectUsableTerminal(s);
}

// The half blocks of a button's shadow: in a locale without Unicode they are blanks in the
// shadow's own colours (no "#" for a block the alternate character set lacks); with Unicode
// the half blocks themselves.
TEST_F(HostTerminal, ShadowsWithoutUnicodeAreBlanksInTheirColours) {
  struct Case {
    std::string locale;
    std::vector<std::string> drawn;
  };
  const std::vector<Case> cases = {
      {"C", {" ", " ", " "}},
      {"C.UTF-8", {"\u2580", "\u2580", "\u2584"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    TmuxOptions o = Probe("shadow");
    o.environment.push_back({"LANG", c.locale});
    o.environment.push_back({"LC_ALL", ""});
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitForRow(3, "Waiting for a key"));
    std::vector<std::vector<TmuxSession::PaneCell>> cells = s.CaptureCells();
    for (int column = 1; column <= 3; ++column) {
      const TmuxSession::PaneCell& cell = cells[5][column - 1];
      EXPECT_EQ(cell.ch, c.drawn[column - 1]) << "column " << column;
      EXPECT_FALSE(cell.alternate) << "column " << column;
      EXPECT_EQ(cell.background, 7) << "column " << column;  // light grey, the shadow's own
      EXPECT_LE(cell.foreground, 0) << "column " << column;  // black (tmux: the default)
    }
    EXPECT_EQ(s.Row(6).find('#'), std::string::npos) << s.Row(6);
    s.SendText("k");
    EXPECT_EQ(s.WaitForExit(), 0);
  }
}

TEST_F(HostTerminal, RuntimeErrorReportAfterTheRestoredTerminal) {
  TmuxSession s(Probe("fail 100"));
  ASSERT_TRUE(s.Started());
  EXPECT_EQ(s.WaitForExit(), 100);
  ASSERT_TRUE(s.WaitFor("Runtime error 100 at "));
  ASSERT_TRUE(s.WaitForRow(25, "$"));
  // The cursor stood in the middle of row 4, over rows the screen had filled: the report
  // starts below the screen's last row, and the whole screen stays above it.
  std::vector<std::string> rows = ScreenAndLinesBelow(s, 2);
  EXPECT_EQ(rows[0], "Host probe: fail");
  EXPECT_EQ(rows[2], "Failing now");
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "\u2591";
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(rows[row - 1], shade) << "row " << row;
  EXPECT_TRUE(
      std::regex_match(rows[25], std::regex("Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}")))
      << s.Screen();
  EXPECT_EQ(rows[26], "$") << s.Screen();
  ExpectUsableTerminal(s);
}

TEST_F(HostTerminal, TheReportOfAFailedFileOperationNamesItAndItsPath) {
  // The current directory is C:\, so the name is reported as C:\WORK.C02.
  TmuxSession s(Probe("failread WORK.C02"));
  ASSERT_TRUE(s.Started());
  EXPECT_EQ(s.WaitForExit(), 2);
  ASSERT_TRUE(s.WaitForRow(25, "$"));
  std::vector<std::string> rows = ScreenAndLinesBelow(s, 3);
  EXPECT_EQ(rows[2], "Failing now");
  EXPECT_TRUE(std::regex_match(rows[25], std::regex("Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4}")))
      << s.Screen();
  EXPECT_EQ(rows[26], "  opening C:\\WORK.C02: file not found") << s.Screen();
  EXPECT_EQ(rows[27], "$") << s.Screen();
  ExpectUsableTerminal(s);
}

TEST_F(HostTerminal, RestartEndsWithItsStatusOrHandsOverToTheRestartProgram) {
  {
    TmuxSession s(Probe("restart warm"));
    ASSERT_TRUE(s.Started());
    EXPECT_EQ(s.WaitForExit(), 80);
    EXPECT_TRUE(s.WaitFor("Warm restart requested."));
  }
  {
    TmuxSession s(Probe("restart cold"));
    ASSERT_TRUE(s.Started());
    EXPECT_EQ(s.WaitForExit(), 81);
    EXPECT_TRUE(s.WaitFor("Cold restart requested."));
  }
  {
    std::string again = Script("again",
                               "echo \"$# $1\" > \"$(dirname \"$0\")/restarted\"\n"
                               "echo the emulator starts\nexit 7\n");
    TmuxOptions o = Probe("restart cold");
    o.environment.push_back({"BOOTVANE_RESTART", again});
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    EXPECT_EQ(s.WaitForExit(), 7);  // the exec'd program's own status
    EXPECT_EQ(ReadFile("restarted"), "1 cold\n");
    // The restart program's output and the shell's prompt follow below the screen.
    ASSERT_TRUE(s.WaitForRow(25, "$"));
    const std::vector<std::string> rows = ScreenAndLinesBelow(s, 2);
    EXPECT_EQ(rows[0], "Host probe: restart");
    EXPECT_EQ(rows[25], "the emulator starts");
    ExpectUsableTerminal(s);
  }
}

TEST_F(HostTerminal, SignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    TmuxSession s(Probe("wait"));
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("Waiting for a key"));
    int pid = s.ProgramPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    EXPECT_EQ(s.WaitForExit(), 128 + sig);
    // What follows (the shell's word on the signal, its prompt) starts below the screen's
    // last row; the whole screen stays above it.
    ASSERT_TRUE(s.WaitForRow(25, "$"));
    std::vector<std::string> all = s.CaptureWithHistory();
    auto screenTop = std::find(all.rbegin(), all.rend(), "Host probe: wait");
    ASSERT_NE(screenTop, all.rend()) << s.Screen();
    const size_t top = static_cast<size_t>(all.rend() - screenTop - 1);
    ASSERT_GE(all.size(), top + 26) << s.Screen();
    EXPECT_EQ(all[top + 2], "Waiting for a key");
    EXPECT_EQ(all[top + 24], std::string(74, ' ') + "END25");
    // Below it at most the shell's word on the signal, then its prompt.
    EXPECT_LE(all.size() - top - 25, 2u) << s.Screen();
    EXPECT_EQ(all.back(), "$");
    ExpectUsableTerminal(s);
  }
}

TEST_F(HostTerminal, ATooSmallTerminalIsAskedToGrow) {
  TmuxOptions o = Probe("wait");
  o.columns = 70;
  o.rows = 20;
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(1, "Please enlarge the terminal to 80 x 25 (now 70 x 20), or press"));
  // Keys typed at the request are not taken for the program.
  s.SendText("x");
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitForRow(1, "Host probe: wait"));
  EXPECT_TRUE(s.WaitForRow(25, "END25"));
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 18));
  s.SendText("k");
  EXPECT_TRUE(s.WaitFor("Got 107 0"));
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(HostTerminal, CtrlCLeavesTheRequestToEnlargeWithTheTerminalRestored) {
  TmuxOptions o = Probe("wait");
  o.rows = 24;  // the usual size of a new terminal
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForRow(1, "Please"));
  EXPECT_EQ(s.Row(1),
            "Please enlarge the terminal to 80 x 25 (now 80 x 24), or press Ctrl-C to leave.");
  s.SendKeys({"C-c"});
  EXPECT_EQ(s.WaitForExit(), 128 + SIGINT);
  ExpectUsableTerminal(s);
}

TEST_F(HostTerminal, AStartedProgramGetsTheTerminalAndGivesItBack) {
  // The child reads a line in the terminal's normal modes, so it needs them back.
  Script("EDIT.SH",
         "printf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\n"
         "echo 'child: type a line'\n"
         "read line\n"
         "echo \"$line\" > \"$(dirname \"$0\")/line\"\n");
  // Terminals whose ends of curses mode move the cursor differently.
  for (const std::string term : {"screen", "xterm-256color"}) {
    SCOPED_TRACE(term);
    for (const char* name : {"/args", "/line"}) unlink((dir_ + name).c_str());
    // The DOS path in other case than the file on disk; one argument with a blank in it.
    TmuxOptions o =
        Probe("run " + ShellQuote("C:\\edit.sh") + " " + ShellQuote("C:\\TAV\\A B.A01") + " -x");
    o.term = term;
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("child: type a line"));
    // The child finds the screen as the program last drew it, and writes where the program put
    // the cursor (row 5, as the cache flush does), not at the bottom of the terminal.
    EXPECT_EQ(s.Row(1), "Host probe: run");
    EXPECT_EQ(s.Row(3), "Starting the program");
    EXPECT_EQ(s.Row(5), "child: type a line") << s.Screen();
    s.SendText("hello child");
    s.SendKeys({"Enter"});
    // The screen is drawn again, all of it, when the child has ended: what it wrote is gone.
    ASSERT_TRUE(s.WaitForRow(3, "RUN RESULT 0"));
    std::vector<std::string> rows = s.Capture();
    EXPECT_EQ(rows[0], "Host probe: run");
    for (int row = 4; row <= 24; ++row) EXPECT_EQ(rows[row - 1], "") << "row " << row;
    EXPECT_EQ(rows[24], std::string(74, ' ') + "END25");
    EXPECT_EQ(s.Cursor(), std::make_pair(5, 1));
    EXPECT_EQ(ReadFile("args"), "C:\\TAV\\A|B.A01|-x|");  // split at blanks, no shell
    EXPECT_EQ(ReadFile("line"), "hello child\n");
    s.SendKeys({"Enter"});
    EXPECT_EQ(s.WaitForExit(), 0);
  }
}

TEST_F(HostTerminal, FailedStartsAnswerDosCodes) {
  Script("NOEXEC.SH", "exit 0\n");
  chmod((dir_ + "/NOEXEC.SH").c_str(), 0644);
  struct Case {
    std::string program;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"C:\\NOTHERE.EXE", "RUN RESULT 2"},
      {"C:\\NODIR\\X.EXE", "RUN RESULT 3"},
      {"C:\\NOEXEC.SH", "RUN RESULT 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TmuxSession s(Probe("run " + ShellQuote(c.program)));
    ASSERT_TRUE(s.Started());
    EXPECT_TRUE(s.WaitForRow(3, c.result));
    s.SendKeys({"Enter"});
    EXPECT_EQ(s.WaitForExit(), 0);
  }
}

// A file inside a disk image reaches the editor as a host copy (the probe hands drive C: to
// programs as an image's files are): the editor starts among the copies, in a directory of its
// own user alone, and what it saved is in the file afterwards, the directory gone. A TERM that
// comes while the editor runs waits until then, and then ends the program.
TEST_F(HostTerminal, AFileInsideAnImageIsEditedThroughAHostCopy) {
  for (const bool term : {false, true}) {
    SCOPED_TRACE(term ? "TERM while the editor runs" : "the editor ends");
    RemoveScratchDirectory(dir_ + "/m");
    for (const char* sub : {"/m/c/TAV", "/m/d", "/m/tmp"}) {
      ASSERT_EQ(std::system(("mkdir -p " + ShellQuote(dir_ + sub)).c_str()), 0);
    }
    std::ofstream(dir_ + "/m/c/TAV/WORK.A02", std::ios::binary) << "REM Work\r\n";
    Script(
        "m/d/EDIT.SH",
        "printf '%s|%s|%s\\n' \"$1\" \"$(pwd)\" \"$(stat -c %a .)\" > \"$(dirname \"$0\")/seen\"\n"
        "echo 'editor: type a line'\n"
        "read line\n"
        "printf '%s\\r\\n' \"$line\" >> \"$1\"\n");
    TmuxOptions o;
    o.command = ShellQuote(BuildPath("tests/fixtures/host-probe")) + " runimage " +
                ShellQuote("D:\\EDIT.SH") + " WORK.A02";
    o.workingDirectory = dir_ + "/m/c/TAV";
    o.environment = {{"BOOTVANE_DRIVES", "C=" + dir_ + "/m/c;D=" + dir_ + "/m/d"},
                     {"TMPDIR", dir_ + "/m/tmp"}};
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("editor: type a line"));
    const int probe = s.ProgramPid();
    if (term) {
      ASSERT_GT(probe, 0);
      ASSERT_EQ(kill(probe, SIGTERM), 0);
      usleep(300000);
      EXPECT_FALSE(s.Exited()) << "ended while the editor ran";
    }
    s.SendText("REM typed");
    s.SendKeys({"Enter"});
    if (term) {
      EXPECT_EQ(s.WaitForExit(), 128 + SIGTERM);
    } else {
      ASSERT_TRUE(s.WaitForRow(3, "RUN RESULT 0"));
      s.SendKeys({"Enter"});
      EXPECT_EQ(s.WaitForExit(), 0);
    }
    const std::string seen = ReadFile("m/d/seen");
    EXPECT_TRUE(std::regex_match(
        seen, std::regex("WORK\\.A02\\|" + dir_ + "/m/tmp/bootvane-[A-Za-z0-9]{6}\\|700\n")))
        << seen;
    EXPECT_EQ(ReadFile("m/c/TAV/WORK.A02"), "REM Work\r\nREM typed\r\n");
    EXPECT_EQ(std::system(("test -z \"$(ls -A " + ShellQuote(dir_ + "/m/tmp") + ")\"").c_str()), 0)
        << "the copies' directory was left";
    ExpectUsableTerminal(s);
  }
}

// The look of one cell as tmux keeps it: "fg/bg" and the video attributes. The terminal's
// default colours count as light grey on black (tmux does not tell black from the default).
std::string LookText(const TmuxSession::PaneCell& c) {
  return std::to_string(c.foreground < 0 ? 7 : c.foreground) + "/" +
         std::to_string(c.background < 0 ? 0 : c.background) + (c.bold ? " bold" : "") +
         (c.underline ? " underline" : "") + (c.blink ? " blink" : "") +
         (c.reverse ? " reverse" : "");
}

TEST_F(HostTerminal, ColourOrMonochromeDisplay) {
  struct Case {
    std::string term;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string shown;
    // Cell attributes and how they must look.
    std::vector<std::pair<int, std::string>> looks;
  };
  const std::vector<Case> cases = {
      // 8 colours: bright foregrounds in bold, light grey on black in the default colours.
      {"screen",
       {},
       "COLOUR DISPLAY",
       {{0x1F, "7/4 bold"},
        {0x1E, "3/4 bold"},
        {0x06, "3/0"},
        {0x74, "1/7"},
        {0x07, "7/0"},
        {0x31, "4/6"},
        {0x8C, "1/0 bold blink"}}},
      // 16 colours: the bright colours themselves.
      {"xterm-256color",
       {},
       "COLOUR DISPLAY",
       {{0x1F, "15/4"}, {0x5E, "11/5"}, {0x07, "7/0"}, {0x2B, "14/2"}, {0x08, "8/0"}}},
      {"xterm-256color",
       {{"NO_COLOR", "1"}},
       "MONOCHROME DISPLAY",
       {{0x07, "7/0"},
        {0x0F, "7/0 bold"},
        {0x70, "7/0 reverse"},
        {0x7F, "7/0 bold reverse"},
        {0x01, "7/0 underline"}}},
      {"xterm-256color", {{"NO_COLOR", ""}}, "COLOUR DISPLAY", {{0x1F, "15/4"}}},
      {"vt100", {}, "MONOCHROME DISPLAY", {{0x70, "7/0 reverse"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TmuxOptions o = Probe("colours");
    o.term = c.term;
    for (const auto& e : c.environment) o.environment.push_back(e);
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    EXPECT_TRUE(s.WaitForRow(3, c.shown));
    std::vector<std::vector<TmuxSession::PaneCell>> cells = s.CaptureCells();
    for (const auto& [attr, look] : c.looks) {
      const TmuxSession::PaneCell& cell = cells[4 + attr / 64][attr % 64];
      EXPECT_EQ(cell.ch, "X");
      EXPECT_EQ(LookText(cell), look) << "attribute " << std::hex << attr;
    }
    s.SendKeys({"Enter"});
    EXPECT_EQ(s.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace bv::e2e
