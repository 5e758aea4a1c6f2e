// Every wait of both programs ends with the input: run without a terminal, with keys that end
// part of the way through a screen, each program reaches the end of its run. A screen that Esc
// leaves is left so; one that Esc cannot leave (a setup whose editor path names no file, a
// question only Y or N answers) ends with the report of a read past the end, and promptly: its
// pauses after the end take no time. Each run has a watchdog, so a wait that never ends fails
// the test instead of hanging it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/setup_record.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

// Far longer than any of these runs takes; a run still going then is killed (status 137).
constexpr int kWatchdogSeconds = 30;

// The keys as a terminal of the xterm kind sends them.
const std::string kF2 = "\x1bOQ", kF4 = "\x1bOS", kF5 = "\x1b[15~", kF7 = "\x1b[18~",
                  kDown = "\x1b[B", kBackspace = "\x7f";

const std::string kReadPastTheEnd = "  reading the keyboard: standard input has ended";

std::string Repeated(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}

class WaitsEndWithInputE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-inputend");
    ProgramRun made = MakeDemoMachine(dir_ + "/m", dir_);
    ASSERT_EQ(made.status, 0) << made.err;
    c_ = dir_ + "/m/c";
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  void SetEditorPath(const std::string& path) {
    SetupRecord setup = ReadSetupFile(c_ + "/TAV/TAV.CFG");
    setup.SetEditorPath(path);
    WriteHostFile(c_ + "/TAV/TAV.CFG", std::string(setup.bytes.begin(), setup.bytes.end()));
  }

  ProgramRun Run(const std::string& program, const std::string& tail, const std::string& directory,
                 const std::string& input) {
    const std::string command = "env -u TERM timeout -s KILL " + std::to_string(kWatchdogSeconds) +
                                " " + ShellQuote(BuildPath(program)) + tail;
    return RunWithoutTerminal(command, directory, {{"BOOTVANE_DRIVES", "C=" + c_}}, input);
  }

  std::string dir_, c_;
};

TEST_F(WaitsEndWithInputE2e, EveryLoopEndsWhenTheKeysEndPartOfTheWay) {
  struct Case {
    std::string what;
    std::string editorPath;  // "" leaves the demo machine's
    std::string program, tail, input;
    int status;
    std::string lastLine;  // "" when any
  };
  const std::vector<Case> cases = {
      // Esc only ends the run of the fields: the screen stays until the path names a file.
      {"F7, the editor path naming no file", "Z:\\NO\\EDITOR", "tav", "", kF7, 100,
       kReadPastTheEnd},
      {"F7, a key typed into the editor path makes it name no file", "Z:\\BIN\\SH", "tav", "",
       kF7 + kDown + kDown + "Q", 100, kReadPastTheEnd},
      {"F7, the end in the save question after a good path", "Z:\\BIN\\SH", "tav", "",
       kF7 + kDown + kDown + kDown + kDown + "N", 0, ""},
      {"F4, the directory viewer of Z:\\", "", "tav", "", kF4 + Repeated(kBackspace, 20) + "Z:\\\r",
       0, ""},
      {"F5, the environment viewer", "", "tav", "", kF5, 0, ""},
      {"F2, the fields half typed", "", "tav", "", kDown + kF2 + "New Desc", 0, ""},
      {"the count-down, no key", "", "tav", " -T5", "", 0, ""},
      {"INSTALL's destination field", "", "tav-install", "", "C:\\", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (!c.editorPath.empty()) SetEditorPath(c.editorPath);
    const std::string directory = c.program == "tav" ? c_ + "/TAV" : BuildPath("dist");
    const ProgramRun run = Run(c.program, c.tail, directory, c.input);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    if (!c.lastLine.empty()) {
      EXPECT_EQ(LastLine(run.out), c.lastLine) << run.out;
    }
  }
}

}  // namespace
}  // namespace bv::e2e
