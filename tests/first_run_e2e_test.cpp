// The first start of a freshly installed TAV in a real terminal: the home directory holds the
// build's distributed TAV.CF_ and TAV.DA_ as TAV.CFG and TAV.DAT, drive C: holds realistic
// root files, and COMSPEC names C:\COMMAND.COM. Then a second start, and F7 changing a setting.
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

const std::string kRootAutoexec =
    "@ECHO OFF\r\n"
    "REM Set by the DOS 6.22 setup\r\n"
    "\r\n"
    "PROMPT $P$G\r\n"
    "rem the mouse driver stays\r\n"
    "PATH C:\\DOS;C:\\WINDOWS\r\n"
    "LH C:\\DOS\\MOUSE.COM\r\n";
const std::string kRootConfig =
    "DEVICE=C:\\DOS\\HIMEM.SYS\r\n"
    "REM no EMM386 on this machine\r\n"
    "DOS=HIGH,UMB\r\n"
    "\r\n"
    "FILES=40\r\n"
    "BUFFERS=20\r\n";
const std::string kDefaultAutoexec =
    "REM Default Configuration / AUTOEXEC.BAT\r\n"
    "@ECHO OFF\r\n"
    "PROMPT $P$G\r\n"
    "rem the mouse driver stays\r\n"
    "PATH C:\\DOS;C:\\WINDOWS\r\n"
    "LH C:\\DOS\\MOUSE.COM\r\n";
const std::string kDefaultConfig =
    "REM Default Configuration / CONFIG.SYS\r\n"
    "DEVICE=C:\\DOS\\HIMEM.SYS\r\n"
    "DOS=HIGH,UMB\r\n"
    "FILES=40\r\n"
    "BUFFERS=20\r\n";

class FirstRunE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    dir_ = MakeScratchDirectory("bv-firstrun-e2e");
    fs::create_directory(dir_ + "/TAV");

    // The distributed files as INSTALL leaves them: the installer records the home directory.
    SetupRecord setup = ReadSetupFile(BuildPath("dist/TAV.CF_"));
    ASSERT_EQ(setup.RunCount(), 0u);
    setup.SetHomeDirectory("C:\\TAV");
    // The setup screen is left only with an editor that exists; the distributed one is vi.
    if (!fs::exists("/usr/bin/vi")) setup.SetEditorPath("Z:\\BIN\\SH");
    WriteHostFile(Home("TAV.CFG"), std::string(setup.bytes.begin(), setup.bytes.end()));
    WriteHostFile(Home("TAV.DAT"), ReadHostFile(BuildPath("dist/TAV.DA_")));
    ASSERT_EQ(ReadHostFile(Home("TAV.DAT")).size(), 20 * kConfigEntrySize);

    WriteHostFile(dir_ + "/AUTOEXEC.BAT", kRootAutoexec);
    SetModificationTime(dir_ + "/AUTOEXEC.BAT", 757382400);  // 1994
    WriteHostFile(dir_ + "/CONFIG.SYS", kRootConfig);
    SetModificationTime(dir_ + "/CONFIG.SYS", 757382402);
  }

  void TearDown() override { RemoveScratchDirectory(dir_); }

  std::string Home(const std::string& name) { return dir_ + "/TAV/" + name; }

  TmuxOptions Options() {
    TmuxOptions options;
    options.command = ShellQuote(BuildPath("tav"));
    options.workingDirectory = dir_ + "/TAV";
    options.environment = {{"BOOTVANE_DRIVES", "C=" + dir_}, {"COMSPEC", "C:\\COMMAND.COM"}};
    return options;
  }

  SetupRecord StoredSetup() { return ReadSetupFile(Home("TAV.CFG")); }

  std::string dir_;
};

TEST_F(FirstRunE2eTest, FirstStartStoresTheDefaultPairThenTheSetupScreenOnce) {
  {
    TmuxSession s(Options());
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("Confirm [Y/N]:"));
    EXPECT_EQ(s.Row(10).substr(29, 20), "Boot Drive Detection") << s.Screen();
    EXPECT_EQ(s.Row(12).substr(17), "Is Your Designated Boot Drive Is Drive C:\\ ?") << s.Screen();
    EXPECT_EQ(s.Cursor(), std::make_pair(13, 48));
    s.SendKeys({"y"});

    ASSERT_TRUE(s.WaitFor("Change TAV Setup")) << s.Screen();
    EXPECT_NE(s.Row(9).find("     Designated Boot Drive: C:\\"), std::string::npos) << s.Screen();
    EXPECT_NE(s.Row(10).find("     TAV Default Directory: C:\\TAV"), std::string::npos);
    s.SendKeys({"Escape"});

    ASSERT_TRUE(s.WaitForRow(7, "Configuration Selection")) << s.Screen();
    EXPECT_NE(s.Row(9).find("Default Configuration"), std::string::npos) << s.Screen();
    EXPECT_NE(s.Row(3).find("Active:  Default Configuration"), std::string::npos) << s.Screen();
    s.SendKeys({"F10"});
    EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
  }

  EXPECT_EQ(ReadHostFile(Home("DEFAULT.A01")), kDefaultAutoexec);
  EXPECT_EQ(ReadHostFile(Home("DEFAULT.C01")), kDefaultConfig);
  EXPECT_EQ(ReadHostFile(dir_ + "/AUTOEXEC.BAT"), kDefaultAutoexec);
  EXPECT_EQ(ReadHostFile(dir_ + "/CONFIG.SYS"), kDefaultConfig);
  EXPECT_TRUE(
      SameTime(ModificationTime(dir_ + "/AUTOEXEC.BAT"), ModificationTime(Home("DEFAULT.A01"))));
  EXPECT_TRUE(
      SameTime(ModificationTime(dir_ + "/CONFIG.SYS"), ModificationTime(Home("DEFAULT.C01"))));
  SetupRecord after = StoredSetup();
  EXPECT_EQ(after.BootDrive(), "C:\\");
  EXPECT_EQ(after.RunCount(), 1u);

  // The second start goes straight to the main screen.
  {
    TmuxSession s(Options());
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitForRow(7, "Configuration Selection")) << s.Screen();
    const std::string screen = s.Screen();
    EXPECT_EQ(screen.find("Boot Drive Detection"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Change TAV Setup"), std::string::npos) << screen;
    // F7: the restart kind turned to C and saved.
    s.SendKeys({"F7"});
    ASSERT_TRUE(s.WaitFor("Change TAV Setup")) << s.Screen();
    s.SendKeys({"Down", "Down", "Down", "DC", "DC"});
    s.SendText("c");
    ASSERT_TRUE(s.WaitFor("Reboot Options [Warm/Cold]: C")) << s.Screen();
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Save Setup Changes [Y/N]:")) << s.Screen();
    s.SendKeys({"Enter"});
    // The command bar stands under the dialog too: the frame's title tells that it closed.
    ASSERT_TRUE(s.WaitForRow(7, "Configuration Selection")) << s.Screen();
    EXPECT_EQ(s.Screen().find("Change TAV Setup"), std::string::npos) << s.Screen();
    s.SendKeys({"F10"});
    EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
  }
  SetupRecord changed = StoredSetup();
  EXPECT_EQ(changed.RebootMode(), "C");
  EXPECT_EQ(changed.RunCount(), 2u);
  // Nothing but the restart kind and the count of starts changed.
  after.SetRebootMode("C");
  after.SetRunCount(2);
  EXPECT_EQ(changed.bytes, after.bytes);
}

// A drive whose dosbox.conf does the boot holds no AUTOEXEC.BAT: Esc in the path window ends
// TAV with status 0 and the line saying what the drive needs, nothing written, and the
// terminal usable after it.
TEST_F(FirstRunE2eTest, EscAtTheAutoexecPathWindowEndsWithTheLine) {
  fs::remove(dir_ + "/AUTOEXEC.BAT");
  const std::string setupBefore = ReadHostFile(Home("TAV.CFG"));
  const std::string listBefore = ReadHostFile(Home("TAV.DAT"));
  TmuxSession s(Options());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor("Confirm [Y/N]:"));
  s.SendKeys({"y"});
  ASSERT_TRUE(s.WaitFor("Enter Path For AUTOEXEC.BAT:")) << s.Screen();
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0) << s.Screen();
  const std::vector<std::string> rows = s.CaptureWithHistory();
  const std::string line =
      "TAV needs an AUTOEXEC.BAT on drive C: to manage it (an empty one will do).";
  size_t lineRow = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == line) lineRow = i;
  }
  ASSERT_LT(lineRow, rows.size()) << s.Screen();
  // Below the last screen: the path window stays readable above the line.
  EXPECT_NE(s.Screen().find("Enter Path For AUTOEXEC.BAT:"), std::string::npos) << s.Screen();
  EXPECT_FALSE(fs::exists(dir_ + "/AUTOEXEC.BAT"));
  EXPECT_FALSE(fs::exists(Home("DEFAULT.A01")));
  EXPECT_FALSE(fs::exists(Home("CONFIG.BAK")));
  EXPECT_EQ(ReadHostFile(dir_ + "/CONFIG.SYS"), kRootConfig);
  EXPECT_EQ(ReadHostFile(Home("TAV.CFG")), setupBefore);
  EXPECT_EQ(ReadHostFile(Home("TAV.DAT")), listBefore);
}

}  // namespace
}  // namespace bv::e2e
