// TAV without a terminal, as a script, a desktop launcher or an emulator's start script runs
// it: the screen is kept in memory, keys come from standard input (its end reads as Esc), and
// the last screen is written as plain lines, with no escape sequence; the exit status is the
// program's own. The machine is the demo machine: DEFAULT active, WORK, and GAMES with the
// password "joystick".
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

const std::string kBanner = std::string(33, ' ') + "Bootvane v2.62";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class NoTerminalE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-noterm");
    ProgramRun made = MakeDemoMachine(dir_ + "/m", dir_);
    ASSERT_EQ(made.status, 0) << made.err;
    c_ = dir_ + "/m/c";
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  // TAV started in its home directory; `term` "" runs it with TERM unset.
  ProgramRun Tav(const std::string& tail, const std::optional<std::string>& input,
                 const std::string& term = "xterm-256color") {
    std::string command = term.empty() ? "env -u TERM " : "TERM=" + term + " ";
    command += ShellQuote(BuildPath("tav")) + tail;
    return RunWithoutTerminal(command, c_ + "/TAV", {{"BOOTVANE_DRIVES", "C=" + c_}}, input);
  }

  std::string RootAutoexec() { return ReadHostFile(c_ + "/AUTOEXEC.BAT"); }
  std::string Stored(const std::string& name) { return ReadHostFile(c_ + "/TAV/" + name); }

  std::string dir_, c_;
};

TEST_F(NoTerminalE2e, TheLastScreenIsWrittenAsPlainLines) {
  const std::vector<std::string> activated = {
      kBanner,
      "Selected Configuration: WORK",
      "Copying C:\\TAV\\WORK.A02 to C:\\AUTOEXEC.BAT",
      "Copying C:\\TAV\\WORK.C02 to C:\\CONFIG.SYS",
      "Warm restart requested.",
  };
  const std::vector<std::string> refused = {
      kBanner,
      "Selected Configuration: GAMES",
      std::string(10, ' ') + "Incorrect Password - Cannot Execute Selected Configuration.",
  };
  struct Case {
    std::string what, term, tail;
    std::optional<std::string> input;
    int status;
    std::vector<std::string> lines;
    std::string root;  // the stored AUTOEXEC.BAT the root holds afterwards
  };
  const std::vector<Case> cases = {
      {"no tty, standard input /dev/null", "xterm-256color", " /WORK", std::nullopt, 80, activated,
       "WORK.A02"},
      {"TERM unset, standard input at its end", "", " /WORK", "", 80, activated, "WORK.A02"},
      // The password question is answered by the end of input as Esc answers it.
      {"a password, standard input at its end", "xterm-256color", " /GAMES", "", 0, refused,
       "DEFAULT.A01"},
      {"a password from standard input",
       "",
       " /GAMES",
       "joystick\n",
       80,
       {kBanner, "Selected Configuration: GAMES", "Copying C:\\TAV\\GAMES.A03 to C:\\AUTOEXEC.BAT",
        "Copying C:\\TAV\\GAMES.C03 to C:\\CONFIG.SYS", "Warm restart requested."},
       "GAMES.A03"},
      // The manager: Esc at the main screen leaves with the exit screen.
      {"the manager, standard input /dev/null",
       "xterm-256color",
       "",
       std::nullopt,
       0,
       {kBanner},
       "DEFAULT.A01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();  // a machine of its own, DEFAULT active
    ProgramRun run = Tav(c.tail, c.input, c.term);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(Lines(run.out), c.lines) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(RootAutoexec(), Stored(c.root));
  }
}

TEST_F(NoTerminalE2e, AScreenThatWaitsForEnterEndsWhenInputHasEnded) {
  // A cache program that does not exist: the error screen waits for Enter before the restart.
  SetupRecord setup = ReadSetupFile(c_ + "/TAV/TAV.CFG");
  setup.SetUsingCache("Y");
  setup.SetCacheFileName("C:\\NOCACHE.EXE");
  setup.SetCacheFlushCommand("/F");
  WriteHostFile(c_ + "/TAV/TAV.CFG", std::string(setup.bytes.begin(), setup.bytes.end()));

  ProgramRun answered = Tav(" /WORK", "\n");
  EXPECT_EQ(answered.status, 80) << answered.out;

  // Without an Enter to come the program does not wait for ever: the key read past the end of
  // standard input is a read past the end, with the report's second line saying so.
  ProgramRun ended = Tav(" /WORK", std::nullopt);
  EXPECT_EQ(ended.status, 100) << ended.out;
  const std::vector<std::string> lines = Lines(ended.out);
  ASSERT_GE(lines.size(), 2u) << ended.out;
  EXPECT_TRUE(std::regex_match(lines[lines.size() - 2],
                               std::regex("Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}")))
      << ended.out;
  EXPECT_EQ(lines.back(), "  reading the keyboard: standard input has ended");
}

// Standard output to a file, keys from the terminal: the password typed there is not shown,
// and the terminal has its modes back afterwards.
TEST_F(NoTerminalE2e, KeysFromATerminalAreNotEchoed) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxOptions o;
  o.command = ShellQuote(BuildPath("tav")) + " /GAMES >" + ShellQuote(dir_ + "/out");
  o.workingDirectory = c_ + "/TAV";
  o.environment = {{"BOOTVANE_DRIVES", "C=" + c_}};
  TmuxSession s(o);
  ASSERT_TRUE(s.Started());
  // Typed once TAV has taken the terminal's echo away.
  bool quiet = false;
  for (int i = 0; i < 200 && !quiet; ++i) {
    const int pid = s.ProgramPid();
    if (pid > 0) {
      const std::string tty = "/proc/" + std::to_string(pid) + "/fd/0";
      quiet = RunWithoutTerminal("stty -a -F " + tty, dir_).out.find("-echo ") != std::string::npos;
    }
    if (!quiet) usleep(50000);
  }
  ASSERT_TRUE(quiet);
  s.SendText("joystick");
  s.SendKeys({"Enter"});
  EXPECT_EQ(s.WaitForExit(), 80) << s.Screen();
  EXPECT_EQ(s.Screen().find("joystick"), std::string::npos) << s.Screen();
  EXPECT_EQ(Lines(ReadHostFile(dir_ + "/out")).back(), "Warm restart requested.");
  EXPECT_EQ(RootAutoexec(), Stored("GAMES.A03"));
  s.SendText("echo typed-$((6*7))");
  EXPECT_TRUE(s.WaitFor("echo typed-$((6*7))"));  // echoed again
  s.SendKeys({"Enter"});
  EXPECT_TRUE(s.WaitFor("typed-42"));
}

}  // namespace
}  // namespace bv::e2e
