// Installing the distribution files: the table's order and messages, the removal of what
// earlier releases installed, the installation's own stamps, the setup file replaced and the
// list file kept when no earlier release was found.
#include "install/distribution_files.h"

#include <gtest/gtest.h>

#include "host/disk/disk_faults_fixture.h"
#include "install/install_fixture.h"

namespace bv {
namespace {

using DistributionFilesTest = InstallMachine;

// Follows the pattern InstallDistributionFiles uses: the verb "Copying " with TAV.EXE gives
// "Copying TAV.EXE to C:\TAV". The verb has to bring its own trailing blank.
std::vector<std::string> Messages(const std::string& verb, const std::vector<std::string>& names) {
  std::vector<std::string> messages;
  for (const std::string& name : names) messages.push_back(verb + name + " to C:\\TAV");
  return messages;
}

TEST_F(DistributionFilesTest, AFreshDestinationGetsTheNineFilesInOrderWithTheirBytes) {
  // Enter accepts the default C:\TAV. Nothing is there yet, so no earlier release is asked about
  // and one key carries the run through.
  host().PushKey(Ordinary(13));
  Run();
  ASSERT_EQ(end(), End::Program);
  std::vector<std::string> expected{"Creating C:\\TAV"};
  // README. keeps its dot because the message takes the table's target name; on the host the file
  // is README.
  for (const std::string& m :
       Messages("Copying ", {"TAV.EXE", "TAV.CFG", "TAV.DAT", "TAV262.DOC", "ERROR.FRM", "README.",
                             "README.COM", "UPGRADE.EXE", "HISTORY.DOC"})) {
    expected.push_back(m);
  }
  EXPECT_EQ(host().statusMessages, expected);
  for (const DistributionFile& f : kDistributionFiles) {
    SCOPED_TRACE(f.target);
    // TAV.CFG is rewritten by RecordHomeDirectory after its copy, so it matches only while the
    // distributed record already holds the bytes that C:\TAV gives.
    EXPECT_EQ(ReadHost(std::string("c/TAV/") + f.target), ReadHost(std::string("a/") + f.source));
    // The date and time of the installation, not the distribution file's.
    const DosStamp stamp = Stamp(std::string("C:\\TAV\\") + f.target);
    const DosDateTime day = InstallationDay();
    EXPECT_FALSE(stamp.SameDosStamp(DistributionDay()));
    // TAV.CFG is written once more when the destination is recorded in it, at the host's time.
    if (std::string(f.target) != "TAV.CFG") {
      EXPECT_TRUE(stamp.SameDosStamp(
          StampFromLocal(day.year, day.month, day.day, day.hour, day.minute, day.second)));
    }
    // A program stays runnable.
    EXPECT_EQ((HostMode(std::string("c/TAV/") + f.target) & 0100) != 0, f.program);
  }
  // The list file holds the passwords.
  EXPECT_EQ(HostMode("c/TAV/TAV.DAT"), 0600u);
  EXPECT_FALSE(HostExists("c/TAV/CFG.TMP"));
  EXPECT_FALSE(HostExists("c/TAV/DAT.TMP"));
  // Only HomeDirectory is the installer's: the distributed record otherwise, RunCount 0.
  SetupRecord expectedSetup;
  expectedSetup.bytes = DistributedSetupRecord();
  expectedSetup.SetHomeDirectory("C:\\TAV");
  EXPECT_EQ(SetupOnDisk("C:\\TAV\\TAV.CFG").bytes, expectedSetup.bytes);
  EXPECT_EQ(SetupOnDisk("C:\\TAV\\TAV.CFG").RunCount(), 0u);
}

TEST_F(DistributionFilesTest, AnEarlierReleasesFilesAreRemovedAndTheCurrentOnesCopiedAfresh) {
  // The sixteen names of the removal list, and two that are not on it: TAV262.DOC and UPGRADE.EXE
  // stay until the loop finds them and reports an overwrite.
  const std::vector<std::string> old = {
      "INSTALL.EXE", "TAV.EXE",   "TAV10.DOC",  "TAV12.DOC",   "TAV20.DOC",  "TAV22.DOC",
      "TAV23.DOC",   "TAV24.DOC", "TAV25.DOC",  "TAV26.DOC",   "ERROR.FRM",  "WHATS.NEW",
      "README.1ST",  "README",    "README.COM", "HISTORY.DOC", "TAV262.DOC", "UPGRADE.EXE"};
  for (const std::string& name : old) WriteHost("c/TAV/" + name, "old " + name);
  WriteHost("c/TAV/NOTES.TXT", "the user's own");
  // TAV.EXE in the destination makes AskDestinationPath call SelectPreviousVersion, so keys for
  // that question follow the Enter for the path.
  host().PushKey(Ordinary(13));
  host().PushKeys("3");
  host().PushKey(Ordinary(13));
  Run();
  ASSERT_EQ(end(), End::Program);
  EXPECT_EQ(HostNames("c/TAV"), (std::vector<std::string>{
                                    "ERROR.FRM", "HISTORY.DOC", "NOTES.TXT", "README", "README.COM",
                                    "TAV.CFG", "TAV.DAT", "TAV.EXE", "TAV262.DOC", "UPGRADE.EXE"}));
  // No "Creating" line comes first, since WriteHost made the directory. ERROR.FRM was there but
  // says "Copying": it is on the removal list and has a source, so ReplacedByTheLoop defers it and
  // the loop treats it as gone.
  EXPECT_EQ(
      host().statusMessages,
      (std::vector<std::string>{
          "Copying TAV.EXE to C:\\TAV", "Copying TAV.CFG to C:\\TAV", "Copying TAV.DAT to C:\\TAV",
          "Overwriting TAV262.DOC to C:\\TAV", "Copying ERROR.FRM to C:\\TAV",
          "Copying README. to C:\\TAV", "Copying README.COM to C:\\TAV",
          "Overwriting UPGRADE.EXE to C:\\TAV", "Copying HISTORY.DOC to C:\\TAV"}));
  EXPECT_EQ(ReadHost("c/TAV/UPGRADE.EXE"), ReadHost("a/UPGRADE.EX_"));
  EXPECT_EQ(ReadHost("c/TAV/NOTES.TXT"), "the user's own");
}

TEST_F(DistributionFilesTest, WithoutAnEarlierReleaseTheSetupFileIsReplacedAndTheListKept) {
  SetupRecord user;
  user.bytes = DistributedSetupRecord();
  user.SetEditorPath("C:\\DOS\\EDIT.COM");
  user.SetRunCount(9);
  // None of the three files AskDestinationPath looks for is there, so PreviousVersion stays 0.
  // InstallSetupFile still runs, because TAV.CFG exists.
  WriteHost("c/TAV/TAV.CFG", std::vector<uint8_t>(user.bytes.begin(), user.bytes.end()));
  const std::string list(2560, 'k');
  WriteHost("c/TAV/TAV.DAT", list);
  host().PushKey(Ordinary(13));
  Run();
  ASSERT_EQ(end(), End::Program);
  const SetupRecord installed = SetupOnDisk("C:\\TAV\\TAV.CFG");
  EXPECT_EQ(installed.EditorPath(), SetupRecord{DistributedSetupRecord()}.EditorPath());
  EXPECT_EQ(installed.RunCount(), 0u);
  EXPECT_EQ(ReadHost("c/TAV/TAV.DAT"), list);
  EXPECT_FALSE(HostExists("c/TAV/CFG.TMP"));
  const std::vector<std::string>& m = host().statusMessages;
  ASSERT_GE(m.size(), 4u);
  // Message 0 is the copy of TAV.EXE, so the slice starts at 1; the size check keeps both
  // iterators in range.
  EXPECT_EQ(std::vector<std::string>(m.begin() + 1, m.begin() + 4),
            (std::vector<std::string>{"Renaming TAV.CFG to CFG.TMP", "Copying TAV.CFG to C:\\TAV",
                                      "Updating TAV Setup File"}));
  // Neither pause belongs to the interrupted-installation message, which needs a PreviousVersion
  // from 1 to 3.
  EXPECT_EQ(host().pauses, (std::vector<int>{1000, 1000}));
}

TEST_F(DistributionFilesTest, AFailedCopyLeavesTheTargetAsItWas) {
  WriteHost("c/TAV/TAV262.DOC", "the guide of before");
  host().PushKey(Ordinary(13));
  // The marker of the fresh installation, TAV.EXE, TAV.CFG, TAV.DAT, then the overwrite of
  // TAV262.DOC fails as a full disk would.
  FailNthFileOperation(disk(), 5, FileStep::kFirstWrite);
  Run();
  ASSERT_EQ(end(), End::RuntimeError);
  EXPECT_EQ(exitCode(), 101);
  EXPECT_EQ(ReadHost("c/TAV/TAV262.DOC"), "the guide of before");
  EXPECT_EQ(HostNames("c/TAV"), (std::vector<std::string>{"INSTALL.TMP", "TAV.CFG", "TAV.DAT",
                                                          "TAV.EXE", "TAV262.DOC"}));
}

}  // namespace
}  // namespace bv
