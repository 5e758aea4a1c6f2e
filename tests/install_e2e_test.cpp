// INSTALL in a real terminal, the way a user installs from a floppy: drive A: a copy of the
// build's dist/ (the current directory), drive C: a boot drive with its root files. First a
// fresh installation into C:\TAV and the installed TAV.EXE started; then the upgrade of a
// v2.6 home directory with choice 3.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "host/disk/scratch_directory.h"
#include "install/old_release_fixture.h"
#include "store/config_entry.h"
#include "store/distribution_data.h"
#include "store/setup_record.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

namespace fs = std::filesystem;

// Runs INSTALL.EXE in a tmux session against two host directories that BOOTVANE_DRIVES presents as
// drives A: and C:, then reads back what it left on C:. SetUp builds both drives anew for each
// test, and a test adds any older files before Install() describes the session. Keys are sent only
// after the screen text they answer has appeared, since an earlier key could reach the wrong
// screen. Once INSTALL has exited, the final rows are compared with kReport and the records in
// TAV.CFG and TAV.DAT are decoded from their raw bytes.
class InstallE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still runs, with dir_ not yet
    // set.
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
    dir_ = MakeScratchDirectory("bv-install-e2e");
    fs::copy(BuildPath("dist"), dir_ + "/a", fs::copy_options::recursive);
    fs::create_directories(dir_ + "/c/DOS");
    WriteHostFile(dir_ + "/c/AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\n");
    WriteHostFile(dir_ + "/c/CONFIG.SYS", "FILES=30\r\nBUFFERS=20\r\n");
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  // Both drive entries come from dir_, so INSTALL started on A: and the installed TAV.EXE started
  // on C: see the same machine; only the command and the directory differ.
  TmuxOptions Options(const std::string& command, const std::string& workingDirectory) {
    TmuxOptions o;
    o.command = command;
    o.workingDirectory = workingDirectory;
    o.environment = {{"BOOTVANE_DRIVES", "A=" + dir_ + "/a;C=" + dir_ + "/c"},
                     {"PATH", "/usr/bin:/bin"}};
    return o;
  }
  // INSTALL.EXE started from A:.
  TmuxOptions Install() { return Options(ShellQuote(dir_ + "/a/INSTALL.EXE"), dir_ + "/a"); }

  std::string dir_;
};

// Compared with the first seven rows captured after INSTALL has exited. Blank rows count too, so a
// text that moves by one row fails the test.
const std::vector<std::string> kReport = {"Bootvane v2.62",
                                          "",
                                          "Installation Has Been Completed.",
                                          "Type TAV\u00AB\u2518 To Begin.",
                                          "",
                                          "",
                                          "$"};

TEST_F(InstallE2e, AFreshInstallationFromDriveA) {
  {
    TmuxSession s(Install());
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("Destination Path: C:\\TAV"));
    // Centring the 27-character title in 80 columns leaves 53 blanks, 26 of them in front.
    EXPECT_EQ(s.Row(1), std::string(26, ' ') + "Bootvane v2.62 Installation");
    s.SendKeys({"Enter"});
    EXPECT_EQ(s.WaitForExit(), 0);
    std::vector<std::string> rows = s.Capture();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 7), kReport) << s.Screen();
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ + "/c/TAV")) {
    names.push_back(e.path().filename().string());
  }
  // A directory iterator gives names in no fixed order, so they are sorted to match the list
  // below. Comparing the whole list makes an extra file fail as well as a missing one.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"ERROR.FRM", "HISTORY.DOC", "README", "README.COM", "TAV.CFG",
                                      "TAV.DAT", "TAV.EXE", "TAV262.DOC", "UPGRADE.EXE"}));
  // TAV.EX_ differs from TAV.EXE in name only: it is not a compressed form, so the bytes must be
  // equal.
  EXPECT_EQ(ReadHostFile(dir_ + "/c/TAV/TAV.EXE"), ReadHostFile(dir_ + "/a/TAV.EX_"));
  SetupRecord setup;
  const std::string cfg = ReadHostFile(dir_ + "/c/TAV/TAV.CFG");
  // This has to stop the test: the copy below writes as many bytes as the file holds, and a longer
  // file would run past the record.
  ASSERT_EQ(cfg.size(), kSetupRecordSize);
  std::copy(cfg.begin(), cfg.end(), setup.bytes.begin());
  EXPECT_EQ(setup.HomeDirectory(), "C:\\TAV");
  EXPECT_EQ(setup.RunCount(), 0u);

  // The installed program is runnable from its directory and starts its first run (whatever
  // that shows first), not the lines of a missing installation.
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/c/TAV/TAV.EXE").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0100, 0u);
  TmuxSession tav(Options("./TAV.EXE", dir_ + "/c/TAV"));
  ASSERT_TRUE(tav.Started());
  // The text must stay away, so a passing run uses up the whole time limit. The next check then
  // makes sure that TAV is still running and did not simply end with some other message.
  EXPECT_FALSE(tav.WaitFor("Has Not Been Installed", 1500)) << tav.Screen();
  EXPECT_FALSE(tav.Exited()) << tav.Screen();
}

TEST_F(InstallE2e, AnUpgradeOfAV26HomeDirectoryWithChoiceThree) {
  fs::create_directories(dir_ + "/c/TAV");
  WriteHostFile(dir_ + "/c/TAV/TAV.EXE", "the program of v2.6");
  WriteHostFile(dir_ + "/c/TAV/TAV26.DOC", "the guide of v2.6");
  // C:\TAV and Work are looked for again in the upgraded record; A01 and C01 are the extensions of
  // the two stored files written below.
  old_release::V2Setup old{
      "C:\\", "C:\\TAV", "C", "C:\\DOS\\EDIT.COM", "Work", "A01", "C01", 31, "Y", "N", "", ""};
  WriteHostFile(dir_ + "/c/TAV/TAV.CFG", old.Bytes(246));
  std::vector<uint8_t> list = DistributedConfigList();
  ConfigEntry work;
  // The first distributed entry is changed and put back, so its other fields and the remaining
  // slots stay as distributed.
  std::copy_n(list.begin(), kConfigEntrySize, work.bytes.begin());
  work.SetDescription("Work");
  work.SetFileName("WORK");
  work.SetPassword("secret");
  std::copy(work.bytes.begin(), work.bytes.end(), list.begin());
  WriteHostFile(dir_ + "/c/TAV/TAV.DAT", std::string(list.begin(), list.end()));
  // This file already starts with its REM line and WORK.C01 does not; the upgrade is expected to
  // put one in front of FILES=40.
  WriteHostFile(dir_ + "/c/TAV/WORK.A01", "REM Work / AUTOEXEC.BAT\r\nNET START\r\n");
  WriteHostFile(dir_ + "/c/TAV/WORK.C01", "FILES=40\r\n");
  {
    TmuxSession s(Install());
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("Destination Path: C:\\TAV"));
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitFor("Previous TAV Version Selection"));
    s.SendText("3");
    s.SendKeys({"Enter"});
    // Each step of the upgrade pauses a second on its status line.
    EXPECT_EQ(s.WaitForExit(30000), 0);
    std::vector<std::string> rows = s.Capture();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 7), kReport) << s.Screen();
  }
  SetupRecord setup;
  const std::string cfg = ReadHostFile(dir_ + "/c/TAV/TAV.CFG");
  ASSERT_EQ(cfg.size(), kSetupRecordSize);
  std::copy(cfg.begin(), cfg.end(), setup.bytes.begin());
  EXPECT_EQ(setup.HomeDirectory(), "C:\\TAV");
  EXPECT_EQ(setup.RunCount(), 2u);
  EXPECT_EQ(setup.RebootMode(), "C");
  EXPECT_EQ(setup.RootReadOnly(), "Y");
  EXPECT_EQ(setup.ActiveDescription(), "Work");
  const std::string dat = ReadHostFile(dir_ + "/c/TAV/TAV.DAT");
  ASSERT_EQ(dat.size(), 20 * kConfigEntrySize);
  ConfigEntry slot1;
  std::copy_n(dat.begin(), kConfigEntrySize, slot1.bytes.begin());
  EXPECT_EQ(slot1.Description(), "Work");
  EXPECT_EQ(slot1.Password(), "secret");
  EXPECT_EQ(ReadHostFile(dir_ + "/c/TAV/WORK.C01"), "REM Work / CONFIG.SYS\r\nFILES=40\r\n");
  EXPECT_FALSE(fs::exists(dir_ + "/c/TAV/TAV26.DOC"));
  EXPECT_FALSE(fs::exists(dir_ + "/c/TAV/CFG.TMP"));
  EXPECT_FALSE(fs::exists(dir_ + "/c/TAV/DAT.TMP"));
  // The old program was a short text, so equality with the set's TAV.EX_ shows that it was
  // replaced.
  EXPECT_EQ(ReadHostFile(dir_ + "/c/TAV/TAV.EXE"), ReadHostFile(dir_ + "/a/TAV.EX_"));
}

}  // namespace
}  // namespace bv::e2e
