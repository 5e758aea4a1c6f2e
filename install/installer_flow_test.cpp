// The installer's flow on the virtual machine: the destination dialog and its checks, the
// directory handling, the refusal to install onto itself, the previous-version selection
// coming (or not) before anything is copied, and every way the program ends.
#include "install/installer_flow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "host/disk/disk_faults_fixture.h"
#include "install/install_fixture.h"
#include "store/distribution_data.h"

namespace bv {
namespace {

using InstallerFlowTest = InstallMachine;

const std::vector<std::string> kInstalledNames = {"ERROR.FRM",  "HISTORY.DOC", "README",
                                                  "README.COM", "TAV.CFG",     "TAV.DAT",
                                                  "TAV.EXE",    "TAV262.DOC",  "UPGRADE.EXE"};

TEST_F(InstallerFlowTest, EnterAtOnceCreatesCTavInstallsAndReportsOnThePlainScreen) {
  host().PushKey(Ordinary(13));
  Run();
  ASSERT_EQ(end(), End::Program);
  EXPECT_EQ(exitCode(), 0);
  EXPECT_EQ(HostNames("c/TAV"), kInstalledNames);
  EXPECT_EQ(host().statusMessages.front(), "Creating C:\\TAV");
  EXPECT_EQ(SetupOnDisk("C:\\TAV\\TAV.CFG").HomeDirectory(), "C:\\TAV");
  EXPECT_EQ(Rows(1, 6),
            (std::vector<std::string>{"Bootvane v2.62", "", "Installation Has Been Completed.",
                                      "Type TAV\xAE\xD9 To Begin.", "", ""}));
  EXPECT_EQ(Cursor(), std::make_pair(7, 1));
  EXPECT_EQ(installer().screen.grid.At(3, 1).attr, 0x07);
  EXPECT_FALSE(AnyKeyScreenShows(9, "Previous TAV Version Selection"));
  EXPECT_EQ(host().bells, 0);
}

TEST_F(InstallerFlowTest, TheDestinationDialogAndTheBackground) {
  host().PushKey(Ordinary(27));
  Run();
  ASSERT_FALSE(host().keyScreens.empty());
  const TextGrid& g = host().keyScreens.front();
  EXPECT_EQ(GridRow(g, 1), std::string(26, ' ') + "Bootvane v2.62 Installation");
  EXPECT_EQ(g.At(1, 27).attr, 0x1B);
  EXPECT_EQ(g.At(2, 1).ch, 176);
  EXPECT_EQ(g.At(2, 1).attr, 0x1F);
  EXPECT_NE(GridRow(g, 25), "");
  EXPECT_EQ(GridRow(g, 5, 10, 60), std::string(22, ' ') + "TAV Installation");
  EXPECT_EQ(g.At(5, 10).attr, 0x1E);
  EXPECT_EQ(GridRow(g, 7, 15, 55), "The installation will guide you through the process");
  EXPECT_EQ(GridRow(g, 8, 15, 55), "of setting up Bootvane v2.62 onto your");
  EXPECT_EQ(GridRow(g, 13, 15, 55), "Otherwise, press ENTER to begin installation.");
  EXPECT_EQ(GridRow(g, 15, 17, 17), "Destination Path:");
  EXPECT_EQ(g.At(15, 17).attr, 0x7F);
  // The field in the installer's editing colours, the cursor on its first cell.
  EXPECT_EQ(GridRow(g, 15, 35, 25), "C:\\TAV");
  EXPECT_EQ(g.At(15, 35).attr, 0x1E);
  EXPECT_EQ(std::make_pair(g.cursorRow, g.cursorColumn), std::make_pair(15, 35));
  EXPECT_EQ(GridRow(g, 18, 18, 13), " ENTER Begin");
  // The shadow: the last column and row of the 16 x 61 rectangle.
  EXPECT_EQ(g.At(20, 70).attr, 0x08);
  EXPECT_EQ(g.At(5, 70).attr, 0x1F);
}

TEST_F(InstallerFlowTest, AMonochromeScreenTakesTheMonochromeTableAndFieldColours) {
  host().SetColour(false);
  host().PushKey(Ordinary(27));
  Run();
  ASSERT_FALSE(host().keyScreens.empty());
  const TextGrid& g = host().keyScreens.front();
  EXPECT_EQ(g.At(2, 1).attr, 0x0F);    // the backdrop
  EXPECT_EQ(g.At(1, 27).attr, 0x07);   // the banner
  EXPECT_EQ(g.At(5, 10).attr, 0x0F);   // the dialog's title row
  EXPECT_EQ(g.At(15, 35).attr, 0x07);  // the field being edited
}

TEST_F(InstallerFlowTest, DestinationsAndWhereTheyLand) {
  struct Case {
    std::string entry;
    std::string hostDirectory;
    std::string homeDirectory;
    std::string firstMessage;
  };
  const std::vector<Case> cases = {
      {"C:\\TAV\\", "c/TAV", "C:\\TAV", "Creating C:\\TAV"},
      {"  c:\\boot  ", "c/BOOT", "C:\\BOOT", "Creating C:\\BOOT"},    // capitals, blanks gone
      {"C:\\DOS", "c/DOS", "C:\\DOS", "Copying TAV.EXE to C:\\DOS"},  // an existing directory
      // A drive root: into that root, whichever directory is current on the drive.
      {"C:\\", "c", "C:\\", "Copying TAV.EXE to C:"},
      {"C:", "c", "C:\\", "Copying TAV.EXE to C:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::filesystem::remove_all(HostPath("c"));
    std::filesystem::create_directories(HostPath("c/DOS"));
    StartHost("a");
    ASSERT_EQ(disk().ChangeDirectory("C:\\DOS"), 0);
    ASSERT_EQ(disk().SetCurrentDrive('A'), 0);
    EnterDestination(c.entry);
    Run();
    ASSERT_EQ(end(), End::Program);
    EXPECT_EQ(Row(3), "Installation Has Been Completed.");
    EXPECT_TRUE(HostExists(c.hostDirectory + "/TAV.EXE"));
    EXPECT_TRUE(HostExists(c.hostDirectory + "/README"));
    EXPECT_EQ(SetupOnDisk(c.homeDirectory + (c.homeDirectory.size() == 3 ? "" : "\\") + "TAV.CFG")
                  .HomeDirectory(),
              c.homeDirectory);
    EXPECT_EQ(host().statusMessages.front(), c.firstMessage);
    EXPECT_EQ(host().bells, 0);
  }
}

// A destination must begin with a drive letter and a colon: CTAV (a directory of whatever
// drive is current) gets the window a wrong drive gets, before anything is made.
TEST_F(InstallerFlowTest, AnEntryWithoutADriveLetterShowsTheErrorWindowAndTheEntryGoesOn) {
  for (const std::string entry : {"\\TAV", "1TAV", "", "CTAV", "C", "C\\TAV"}) {
    SCOPED_TRACE(entry);
    std::filesystem::remove_all(HostPath("c/TAV"));
    StartHost("a");
    EnterDestination(entry);
    EnterDestination("C:\\TAV");
    Run();
    ASSERT_EQ(end(), End::Program);
    EXPECT_EQ(host().bells, 1);
    ASSERT_EQ(host().pauses, std::vector<int>{2000});
    const TextGrid& g = host().pauseScreens.front();
    EXPECT_EQ(GridRow(g, 11, 12, 56), std::string(17, ' ') + "Destination Path Error");
    EXPECT_EQ(GridRow(g, 13, 12, 56),
              std::string(7, ' ') + "Destination Path Must Specify Drive Letter");
    EXPECT_EQ(GridRow(g, 5, 10, 60), std::string(22, ' ') + "TAV Installation");
    // Restored afterwards: the next edit shows the dialog as it was.
    EXPECT_EQ(GridRow(host().keyScreens.back(), 13, 15, 55),
              "Otherwise, press ENTER to begin installation.");
    EXPECT_EQ(Row(3), "Installation Has Been Completed.");
    EXPECT_TRUE(HostExists("c/TAV/TAV.EXE"));
    EXPECT_EQ(HostNames("a").size(), kDistributionFiles.size()) << "made in the current directory";
    EXPECT_EQ(HostNames("c"),
              (std::vector<std::string>{"AUTOEXEC.BAT", "CONFIG.SYS", "DOS", "TAV"}));
  }
}

TEST_F(InstallerFlowTest, EscEndsTheDialogAfterTheTest) {
  struct Case {
    std::string what;
    std::string typed;
    int bells;
  };
  for (const Case& c : std::vector<Case>{{"at once", "", 0}, {"after a wrong entry", "\\X", 1}}) {
    SCOPED_TRACE(c.what);
    StartHost("a");
    if (!c.typed.empty()) {
      for (int i = 0; i < 10; ++i) host().PushKey(Extended(scan::kDel));
      host().PushKeys(c.typed);
    }
    host().PushKey(Ordinary(27));
    Run();
    ASSERT_EQ(end(), End::Program);
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(host().bells, c.bells);
    EXPECT_EQ(Rows(1, 5), (std::vector<std::string>{"Bootvane v2.62", "",
                                                    "Installation Not Completed.", "", ""}));
    EXPECT_EQ(Cursor(), std::make_pair(6, 1));
    EXPECT_FALSE(HostExists("c/TAV"));
  }
}

TEST_F(InstallerFlowTest, AMissingParentDirectoryEndsInTheRunTimeErrorReport) {
  EnterDestination("C:\\A\\B");
  Run();
  ASSERT_EQ(end(), End::RuntimeError);
  EXPECT_EQ(exitCode(), 3);
  EXPECT_FALSE(HostExists("c/A"));
}

TEST_F(InstallerFlowTest, StartedFromTheDestinationItRefuses) {
  std::filesystem::create_directories(HostPath("c/TAV"));
  StartHost("c/TAV");
  host().PushKey(Ordinary(13));
  Run();
  ASSERT_EQ(end(), End::Program);
  EXPECT_EQ(exitCode(), 0);
  EXPECT_EQ(Rows(1, 6),
            (std::vector<std::string>{"Bootvane v2.62", "", "Installation Has Not Been Completed.",
                                      "TAV Cannot Be Installed Onto Itself.", "", ""}));
  EXPECT_EQ(host().bells, 1);
  EXPECT_TRUE(HostNames("c/TAV").empty());
}

TEST_F(InstallerFlowTest, TavExeInTheDestinationBringsTheSelectionBeforeAnyCopy) {
  WriteHost("c/TAV/TAV.EXE", "old program");
  WriteHost("c/TAV/TAV26.DOC", "old guide");
  host().PushKey(Ordinary(13));
  host().PushKey(Ordinary(27));
  Run();
  ASSERT_EQ(end(), End::Program);
  EXPECT_TRUE(AnyKeyScreenShows(9, "Previous TAV Version Selection"));
  EXPECT_EQ(Row(3), "Installation Has Not Been Completed.");
  EXPECT_EQ(ReadHost("c/TAV/TAV.EXE"), "old program");
  EXPECT_EQ(HostNames("c/TAV"), (std::vector<std::string>{"TAV.EXE", "TAV26.DOC"}));
  EXPECT_TRUE(host().statusMessages.empty());
}

TEST_F(InstallerFlowTest, WithoutTavExeTheSelectionNeverComesWhateverElseIsThere) {
  WriteHost("c/TAV/TAV.CFG", std::vector<uint8_t>(kSetupRecordSize, 'u'));
  WriteHost("c/TAV/TAV.DAT", std::string(2560, 'd'));
  WriteHost("c/TAV/TAV26.DOC", "old guide");
  host().PushKey(Ordinary(13));
  Run();
  ASSERT_EQ(end(), End::Program);
  EXPECT_FALSE(AnyKeyScreenShows(9, "Previous TAV Version Selection"));
  EXPECT_EQ(Row(3), "Installation Has Been Completed.");
}

// A fresh installation stopped once TAV.EXE was copied leaves its marker, and the next run
// completes it as a fresh installation: no version is asked for, and the setup file is the
// distributed one with the destination recorded, so that TAV's first run still comes.
TEST_F(InstallerFlowTest, AFreshInstallationStoppedAfterTavExeIsCompletedAsOneByTheNextRun) {
  host().PushKey(Ordinary(13));
  // The marker, TAV.EXE, then the copy of TAV.CFG fails as a full disk would.
  FailNthFileOperation(disk(), 3, FileStep::kFirstWrite);
  Run();
  ASSERT_EQ(end(), End::RuntimeError);
  ASSERT_TRUE(HostExists("c/TAV/TAV.EXE"));
  ASSERT_TRUE(HostExists("c/TAV/INSTALL.TMP"));

  StartHost("a");
  host().PushKey(Ordinary(13));
  Run();
  ASSERT_EQ(end(), End::Program) << failureDetail();
  EXPECT_FALSE(AnyKeyScreenShows(9, "Previous TAV Version Selection"));
  EXPECT_EQ(Row(3), "Installation Has Been Completed.");
  ASSERT_FALSE(host().statusMessages.empty());
  EXPECT_EQ(host().statusMessages.front(), "Completing An Interrupted Installation");
  EXPECT_FALSE(HostExists("c/TAV/INSTALL.TMP"));
  const SetupRecord installed = SetupOnDisk("C:\\TAV\\TAV.CFG");
  EXPECT_EQ(installed.RunCount(), SetupRecord{DistributedSetupRecord()}.RunCount());
  EXPECT_EQ(installed.HomeDirectory(), "C:\\TAV");
}

// The marker alone decides: TAV.EXE beside work files of an upgrade that was stopped still
// brings the selection, marker or not, and a completed fresh installation leaves no marker for
// the next run to take for a stopped one.
TEST_F(InstallerFlowTest, OnlyTheMarkerMakesAnInstallationFreshAgain) {
  host().PushKey(Ordinary(13));
  Run();
  ASSERT_EQ(end(), End::Program);
  EXPECT_FALSE(HostExists("c/TAV/INSTALL.TMP"));

  StartHost("a");
  host().PushKey(Ordinary(13));
  host().PushKey(Ordinary(27));
  Run();
  EXPECT_TRUE(AnyKeyScreenShows(9, "Previous TAV Version Selection"));

  WriteHost("c/TAV/INSTALL.TMP", "left");
  WriteHost("c/TAV/CFG.TMP", std::vector<uint8_t>(kSetupRecordSize, 'u'));
  StartHost("a");
  host().PushKey(Ordinary(13));
  host().PushKey(Ordinary(27));
  Run();
  EXPECT_TRUE(AnyKeyScreenShows(9, "Previous TAV Version Selection"));
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// The destination's files are written on its drive only. A distribution file or TAV.CFG there
// that is a link off the drive is refused (access denied) when it is to be overwritten or
// merged into, and so is a destination directory that is itself such a link; a TAV.DAT link
// is only read. Whatever a link named stays as it was, its mode too.
TEST_F(InstallerFlowTest, LinksOffTheDriveInTheDestinationAreNeverWritten) {
  struct Case {
    std::string linked;
    End end;
    int exitCode;
  };
  for (const Case& c : std::vector<Case>{{"TAV/TAV262.DOC", End::RuntimeError, 5},
                                         {"TAV", End::RuntimeError, 5},
                                         {"TAV/TAV.CFG", End::RuntimeError, 5},
                                         {"TAV/TAV.DAT", End::Program, 0}}) {
    SCOPED_TRACE(c.linked);
    std::filesystem::remove_all(HostPath("c/TAV"));
    std::filesystem::remove_all(HostPath("outside"));
    std::filesystem::create_directories(HostPath("outside"));
    std::filesystem::create_directories(HostPath("c/TAV"));
    // What an installation there before would hold, so that INSTALL goes on to use it.
    const std::string outside =
        c.linked == "TAV/TAV.DAT" ? std::string(2560, 'd') : std::string(kSetupRecordSize, 'u');
    WriteHost("outside/FILE", outside);
    chmod(HostPath("outside/FILE").c_str(), 0644);
    if (c.linked == "TAV") {
      std::filesystem::remove(HostPath("c/TAV"));
      ASSERT_EQ(symlink(HostPath("outside").c_str(), HostPath("c/TAV").c_str()), 0);
    } else {
      ASSERT_EQ(symlink(HostPath("outside/FILE").c_str(), HostPath("c/" + c.linked).c_str()), 0);
    }
    StartHost("a");
    host().PushKey(Ordinary(13));
    Run();
    ASSERT_EQ(end(), c.end);
    EXPECT_EQ(exitCode(), c.exitCode);
    EXPECT_EQ(ReadHost("outside/FILE"), outside);
    EXPECT_EQ(HostMode("outside/FILE"), 0644u);
    EXPECT_EQ(HostNames("outside"), (std::vector<std::string>{"FILE"}));
  }
}

// The destination directory INSTALL makes is 0755 whatever the umask: one others may write
// is one they can plant links in.
TEST_F(InstallerFlowTest, TheDestinationIsMadeWithoutTheUmask) {
  const mode_t saved = umask(0);
  host().PushKey(Ordinary(13));
  Run();
  umask(saved);
  ASSERT_EQ(end(), End::Program);
  EXPECT_EQ(HostMode("c/TAV"), 0755u);
}

}  // namespace
}  // namespace bv
