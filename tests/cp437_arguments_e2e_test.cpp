// The arguments and the BOOTVANE_ settings that name DOS things are UTF-8 on Linux and CP437
// to the programs: a file name with CP437 letters is given as `tav --list` prints it, or as the
// raw CP437 bytes it has on the disk; a name with a character CP437 lacks is refused with one
// line and status 64 before anything is read or written. The machine is the demo machine with
// WORK renamed ÇAFÉIG4 (80h A F 90h I G 4 on the disk).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/config_entry.h"
#include "store/config_pair.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

const std::string kCp437Name =
    "\x80"
    "AF\x90"
    "IG4";
const std::string kUtf8Name = "\u00C7AF\u00C9IG4";
constexpr int kWorkSlot = 2;

class Cp437ArgumentsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-cp437args");
    ProgramRun made = MakeDemoMachine(dir_ + "/m", dir_);
    ASSERT_EQ(made.status, 0) << made.err;
    c_ = dir_ + "/m/c";
    // WORK's record and stored pair take the name with CP437 letters.
    std::string list = ReadHostFile(Home("TAV.DAT"));
    ASSERT_EQ(list.size(), kSlotCount * kConfigEntrySize);
    ConfigEntry work;
    const size_t at = (kWorkSlot - 1) * kConfigEntrySize;
    std::copy_n(list.begin() + at, kConfigEntrySize, work.bytes.begin());
    ASSERT_EQ(work.FileName(), "WORK");
    for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
      const std::string old = StoredFileName(work, part);
      const std::string stored = ReadHostFile(Home(old));
      ASSERT_FALSE(stored.empty());
      std::rename(Home(old).c_str(), Home(kCp437Name + old.substr(old.find('.'))).c_str());
    }
    work.SetFileName(kCp437Name);
    std::copy(work.bytes.begin(), work.bytes.end(), list.begin() + at);
    WriteHostFile(Home("TAV.DAT"), list);
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  std::string Home(const std::string& name) const { return c_ + "/TAV/" + name; }

  ProgramRun Tav(const std::vector<std::string>& arguments,
                 std::vector<std::pair<std::string, std::string>> environment = {}) {
    std::string command = ShellQuote(BuildPath("tav"));
    for (const std::string& a : arguments) command += " " + ShellQuote(a);
    environment.push_back({"BOOTVANE_DRIVES", "C=" + c_});
    return RunWithoutTerminal(command, c_ + "/TAV", environment);
  }

  std::string dir_, c_;
};

TEST_F(Cp437ArgumentsE2e, ANameWithCp437LettersIsGivenAsListPrintsItOrAsRawBytes) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    int status;
  };
  const std::vector<Case> cases = {
      {"--diff, UTF-8", {"--diff", kUtf8Name}, 1},
      {"--diff, raw CP437", {"--diff", kCp437Name}, 1},
      {"--check, UTF-8", {"--check", kUtf8Name}, 1},  // the demo lacks its network drivers
      {"--activate, UTF-8", {"--activate", kUtf8Name}, 80},
      {"/NAME, UTF-8", {"/" + kUtf8Name}, 80},
      {"/NAME, raw CP437", {"/" + kCp437Name}, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const ProgramRun run = Tav(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    if (c.status == 80) {
      EXPECT_EQ(ReadHostFile(c_ + "/AUTOEXEC.BAT"), ReadHostFile(Home(kCp437Name + ".A02")));
    }
  }
  // What --list prints is what the commands take.
  const ProgramRun list = Tav({"--list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find(kUtf8Name), std::string::npos) << list.out;
}

TEST_F(Cp437ArgumentsE2e, ANameWithACharacterCp437LacksIsRefusedWithOneLine) {
  const std::string autoexec = ReadHostFile(c_ + "/AUTOEXEC.BAT");
  const std::string setup = ReadHostFile(Home("TAV.CFG"));
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string line;
  };
  const std::string lodz = "\u0141\u00D3D\u0179";
  const std::vector<Case> cases = {
      {"--activate",
       {"--activate", lodz},
       {},
       "tav: argument \"" + lodz + "\": \"\u0141\" has no DOS character (code page 437)"},
      {"/NAME",
       {"/" + lodz},
       {},
       "tav: argument \"/" + lodz + "\": \"\u0141\" has no DOS character (code page 437)"},
      {"BOOTVANE_CWD",
       {"--list"},
       {{"BOOTVANE_CWD", "C:\\" + lodz}},
       "tav: BOOTVANE_CWD \"C:\\" + lodz + "\": \"\u0141\" has no DOS character (code page 437)"},
      {"BOOTVANE_PATH",
       {"--list"},
       {{"BOOTVANE_PATH", "C:\\TAV;C:\\" + lodz}},
       "tav: BOOTVANE_PATH \"C:\\TAV;C:\\" + lodz +
           "\": \"\u0141\" has no DOS character (code page 437)"},
      // A value that converts but names nothing is named in the line as it was given.
      {"BOOTVANE_CWD naming no directory",
       {"--list"},
       {{"BOOTVANE_CWD", "C:\\CAF\u00C9"}},
       "tav: BOOTVANE_CWD \"C:\\CAF\u00C9\": the directory does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = Tav(c.arguments, c.environment);
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.err, c.line + "\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(ReadHostFile(c_ + "/AUTOEXEC.BAT"), autoexec);
  EXPECT_EQ(ReadHostFile(Home("TAV.CFG")), setup);
}

}  // namespace
}  // namespace bv::e2e
