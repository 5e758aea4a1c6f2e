// Upgrading an earlier release's data on the virtual machine: the old setup and list files are
// written by the test from the old layouts with their offsets and sizes as numbers
// (install/old_release_fixture.h), the installer runs with the version chosen in the selection, and
// what it left in C:\TAV is read back.
#include "install/data_upgrade.h"

#include <gtest/gtest.h>

#include <map>

#include "install/install_fixture.h"
#include "install/old_release_fixture.h"

namespace bv {
namespace {

// Each test writes an earlier release's files into C:\TAV on the host side, queues the keystrokes,
// lets the installer run to its end and reads back what it left on disk and on screen. The old
// records come from layouts kept apart from the installer's own, so a wrong offset in the upgrade
// shows as a wrong field. Nothing runs until the files are written and the keys queued, because
// the installer takes its input from that queue. Tests that run the installer again call StartHost
// first, which leaves the files in C:\TAV as they are, so cases in a loop empty the directory
// themselves.
class DataUpgradeTest : public InstallMachine {
 public:
  // An earlier release in C:\TAV: its program and an old guide.
  void OldRelease() {
    // No setup file or list is written here, since their sizes and names differ by release; each
    // test that needs them adds its own.
    WriteHost("c/TAV/TAV.EXE", "old program");
    WriteHost("c/TAV/TAV26.DOC", "old guide");
  }
  // Enter on the destination, the number in the selection, Enter.
  void ChooseAndRun(const std::string& number) {
    // The keys are queued in the order the screens ask for them: destination first, then the
    // selection. If the selection did not appear, the number and the second Enter would go to
    // another screen, so this suits only a destination where an earlier release or its work files
    // are found.
    host().PushKey(Ordinary(13));
    host().PushKeys(number);
    host().PushKey(Ordinary(13));
    Run();
  }
  void ExpectNoWorkFilesLeft() {
    // TAV.FIL is the name of the v1 list, which is put aside as DAT.TMP, so it has to be gone too.
    // After a v2 upgrade that check holds by itself, as no such file was written.
    EXPECT_FALSE(HostExists("c/TAV/CFG.TMP"));
    EXPECT_FALSE(HostExists("c/TAV/DAT.TMP"));
    EXPECT_FALSE(HostExists("c/TAV/TAV.FIL"));
  }
  // A stored file of the test: CR LF lines.
  void WriteLines(const std::string& relative, const std::vector<std::string>& lines) {
    std::string bytes;
    // The last line gets its CR LF as well, so {"FILES=20"} becomes 10 bytes, and no end-of-file
    // character is added. An empty string gives a blank line of two bytes.
    for (const std::string& line : lines) bytes += line + "\r\n";
    WriteHost(relative, bytes);
  }
  static ConfigEntry DistributedSlot(int n) {
    ConfigEntry e;
    const std::vector<uint8_t> list = DistributedConfigList();
    // Slots count from 1 while the list bytes count from 0, so slot 7 begins after 6 records.
    // There is no range check: n must lie between 1 and 20.
    std::copy_n(list.begin() + (n - 1) * kConfigEntrySize, kConfigEntrySize, e.bytes.begin());
    return e;
  }
  // A used slot of a v2 list (the fields up to ConfigExt; the password when there is one).
  static old_release::V2Slot UsedSlot(int n, const std::string& description,
                                      const std::string& fileName,
                                      const std::string& password = "") {
    // The extensions follow from the slot number, as A02 and C02 do for slot 2, so the slot obeys
    // the slot rules unless a test overwrites them. The sizes 1 and 2 are smaller than any file
    // the tests store, which lets a check tell refreshed sizes from ones merely carried over.
    const SlotExtensionPair ext = SlotExtensions(n);
    return {description, 1,          2,        "01:02:04",      "01:02:06",
            "05/06/94",  "05/06/94", fileName, ext.autoexecExt, ext.configExt,
            password};
  }
  // The user's settings of a v2 setup record, in the 198 bytes the layouts share.
  static old_release::V2Setup UserSettings() {
    // The old home directory is deliberately not the destination. Had the upgrade kept it, the
    // check for C:\TAV after the run would fail.
    return {
        "D:\\", "C:\\OLDTAV", "C", "C:\\DOS\\EDIT.COM", "Work", "A02", "C02", 17, "", "", "", "",
    };
  }
  static void ExpectUserSettings(const SetupRecord& r) {
    EXPECT_EQ(r.BootDrive(), "D:\\");
    EXPECT_EQ(r.HomeDirectory(), "C:\\TAV");
    EXPECT_EQ(r.RebootMode(), "C");
    EXPECT_EQ(r.EditorPath(), "C:\\DOS\\EDIT.COM");
    EXPECT_EQ(r.ActiveDescription(), "Work");
    EXPECT_EQ(r.ActiveAutoexecExt(), "A02");
    EXPECT_EQ(r.ActiveConfigExt(), "C02");
    // The reserved bytes hold a rising pattern, 0x40, 0x41, 0x42 and so on, so a merge that
    // dropped them or shifted them by one byte would be caught, which a constant fill would not
    // show.
    for (size_t i = 0; i < setup_offset::kReservedSize; ++i) {
      EXPECT_EQ(r.bytes[setup_offset::kReserved + i], static_cast<uint8_t>(0x40 + i));
    }
    EXPECT_EQ(r.RunCount(), 2u);
  }
};

TEST_F(DataUpgradeTest, AV26InstallationKeepsItsSlotsAndSettings) {
  OldRelease();
  old_release::V2Setup oldSetup = UserSettings();
  oldSetup.rootReadOnly = "Y";
  oldSetup.usingCache = "Y";
  oldSetup.cacheFileName = "SMARTDRV.EXE";
  oldSetup.cacheFlushCommand = "/C";
  // The size picks the layout: 246 bytes is the v2.6 record with the root and cache settings, 198
  // the shorter one of v2.0 to v2.5.
  WriteHost("c/TAV/TAV.CFG", oldSetup.Bytes(246));

  // The map builds the old list and later serves as the expected values. Two used slots with
  // unused ones before, between and after them show that records are found by position, and only
  // one has a password.
  const std::map<int, old_release::V2Slot> slots = {{2, UsedSlot(2, "Work", "WORK", "secret")},
                                                    {5, UsedSlot(5, "Games", "GAMES")}};
  // A v2.6 list is 20 records of 128 bytes, 2560 in all; the records of v2.0 to v2.5 are 107 bytes
  // and have no password field.
  WriteHost("c/TAV/TAV.DAT", old_release::List(128, slots));
  chmod(HostPath("c/TAV/TAV.DAT").c_str(), 0644);  // as a DOS drive copied over brings it
  // A header already right stays as it is, its remark lines too; one of an older description
  // is put right.
  WriteLines("c/TAV/WORK.A02", {"REM Work / AUTOEXEC.BAT", "REM the network", "NET START"});
  WriteLines("c/TAV/WORK.C02", {"REM Work / CONFIG.SYS", "FILES=40"});
  WriteLines("c/TAV/GAMES.A05", {"REM Play / AUTOEXEC.BAT", "REM sound", "", "SET BLASTER=A220"});
  WriteLines("c/TAV/GAMES.C05", {"FILES=20"});
  const std::string workBefore = ReadHost("c/TAV/WORK.A02");

  std::vector<mode_t> oldListModes;
  // DAT.TMP is deleted before the run ends, so its mode can only be sampled while the installer is
  // running. The hook notes it at each pause at which the file exists.
  host().onPause = [&] {
    if (HostExists("c/TAV/DAT.TMP")) oldListModes.push_back(HostMode("c/TAV/DAT.TMP"));
  };
  ChooseAndRun("3");
  ASSERT_EQ(end(), End::Program);
  EXPECT_EQ(Row(3), "Installation Has Been Completed.");

  const SetupRecord setup = SetupOnDisk("C:\\TAV\\TAV.CFG");
  ExpectUserSettings(setup);
  EXPECT_EQ(setup.RootReadOnly(), "Y");
  EXPECT_EQ(setup.UsingCache(), "Y");
  EXPECT_EQ(setup.CacheFileName(), "SMARTDRV.EXE");
  EXPECT_EQ(setup.CacheFlushCommand(), "/C");

  for (int n : {2, 5}) {
    SCOPED_TRACE(n);
    const old_release::V2Slot& was = slots.at(n);
    const ConfigEntry now = SlotOnDisk("C:\\TAV\\TAV.DAT", n);
    EXPECT_EQ(now.Description(), was.description);
    EXPECT_EQ(now.FileName(), was.fileName);
    EXPECT_EQ(now.AutoexecExt(), was.autoexecExt);
    EXPECT_EQ(now.ConfigExt(), was.configExt);
    EXPECT_EQ(now.Password(), was.password);
    // Sizes and stamps refreshed from the stored files.
    EXPECT_EQ(now.AutoexecSize(),
              ReadHost("c/TAV/" + StoredFileName(now, FilePart::Autoexec)).size());
    EXPECT_EQ(now.ConfigSize(), ReadHost("c/TAV/" + StoredFileName(now, FilePart::Config)).size());
    // The old record's date text was 05/06/94; the new one has to be that of the stored file as it
    // stands after its header was written.
    EXPECT_EQ(now.AutoexecDate(),
              StampDateText(Stamp("C:\\TAV\\" + StoredFileName(now, FilePart::Autoexec))));
  }
  // Unused old slots leave the distributed records byte for byte as they were. The first and the
  // last slot are taken because an error in the record offset would show at the ends of the list.
  EXPECT_EQ(SlotOnDisk("C:\\TAV\\TAV.DAT", 1).bytes, DistributedSlot(1).bytes);
  EXPECT_EQ(SlotOnDisk("C:\\TAV\\TAV.DAT", 20).bytes, DistributedSlot(20).bytes);

  EXPECT_EQ(ReadHost("c/TAV/WORK.A02"), workBefore);
  // A wrong header goes together with the remark lines directly below it: "REM Play" and "REM
  // sound" are dropped, the blank line ends that run and stays, and the new header goes on top. In
  // WORK.A02 the header was already right, so "REM the network" survived.
  EXPECT_EQ(Lines("C:\\TAV\\GAMES.A05"),
            (std::vector<std::string>{"REM Games / AUTOEXEC.BAT", "", "SET BLASTER=A220"}));
  EXPECT_EQ(Lines("C:\\TAV\\GAMES.C05"),
            (std::vector<std::string>{"REM Games / CONFIG.SYS", "FILES=20"}));

  ExpectNoWorkFilesLeft();
  // The list holds passwords, so the new file and the put-aside copy must both be open to the
  // owner alone, although the old list came in as 0644.
  EXPECT_EQ(HostMode("c/TAV/TAV.DAT"), 0600u);
  // Without this the loop over the modes would pass on an empty vector, and the test would say
  // nothing about DAT.TMP.
  ASSERT_FALSE(oldListModes.empty());
  for (mode_t mode : oldListModes) EXPECT_EQ(mode, 0600u);

  // The order is part of what is checked: the setup file is put aside and merged before the list
  // is touched, and headers are updated slot by slot, AUTOEXEC before CONFIG. WORK.A02 is
  // announced although its bytes do not change.
  const std::vector<std::string> expected = {"Copying TAV.EXE to C:\\TAV",
                                             "Renaming TAV.CFG to CFG.TMP",
                                             "Copying TAV.CFG to C:\\TAV",
                                             "Updating TAV Setup File",
                                             "Renaming TAV.DAT to DAT.TMP",
                                             "Copying TAV.DAT to C:\\TAV",
                                             "Updating Configuration Data File",
                                             "Updating WORK.A02",
                                             "Updating WORK.C02",
                                             "Updating GAMES.A05",
                                             "Updating GAMES.C05",
                                             "Copying TAV262.DOC to C:\\TAV"};
  const std::vector<std::string>& m = host().statusMessages;
  // Only the start of the messages is compared, since more may follow the guide. The size is
  // asserted first because the range below would otherwise run past the end of a shorter vector.
  ASSERT_GE(m.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + expected.size()), expected);
}

TEST_F(DataUpgradeTest, AV20ToV25ListComesOutWithoutPasswords) {
  OldRelease();
  WriteHost("c/TAV/TAV.CFG", UserSettings().Bytes(198));
  const std::map<int, old_release::V2Slot> slots = {
      {1, UsedSlot(1, "Default Configuration", "DEFAULT")}, {2, UsedSlot(2, "Work", "WORK")}};
  WriteHost("c/TAV/TAV.DAT", old_release::List(107, slots));
  // Each file's one line names the file itself, so contents that ended up under another name would
  // be seen.
  for (const char* name : {"DEFAULT.A01", "DEFAULT.C01", "WORK.A02", "WORK.C02"}) {
    WriteLines(std::string("c/TAV/") + name, {"ECHO " + std::string(name)});
  }
  ChooseAndRun("2");
  ASSERT_EQ(end(), End::Program);

  const SetupRecord setup = SetupOnDisk("C:\\TAV\\TAV.CFG");
  ExpectUserSettings(setup);
  // What v2.0 to v2.5 did not have comes as distributed.
  const SetupRecord distributed{DistributedSetupRecord()};
  EXPECT_EQ(setup.RootReadOnly(), distributed.RootReadOnly());
  EXPECT_EQ(setup.UsingCache(), distributed.UsingCache());
  EXPECT_EQ(setup.CacheFileName(), distributed.CacheFileName());
  EXPECT_EQ(setup.CacheFlushCommand(), distributed.CacheFlushCommand());

  // Slot 1 is in use here, so its old record must replace the distributed one rather than leave it
  // standing.
  for (int n : {1, 2}) {
    const ConfigEntry now = SlotOnDisk("C:\\TAV\\TAV.DAT", n);
    EXPECT_EQ(now.Description(), slots.at(n).description);
    EXPECT_EQ(now.FileName(), slots.at(n).fileName);
    EXPECT_EQ(now.Password(), "");
  }
  // The stored files keep their names and get their headers.
  EXPECT_EQ(Lines("C:\\TAV\\WORK.A02"),
            (std::vector<std::string>{"REM Work / AUTOEXEC.BAT", "ECHO WORK.A02"}));
  ExpectNoWorkFilesLeft();
}

TEST_F(DataUpgradeTest, AV10ToV12SlotGetsItsCurrentNameAndHeaders) {
  struct Case {
    std::string activeNumber;
    std::string activeAutoexecExt, activeConfigExt;
  };
  // An old active number that is no number is configuration 1.
  for (const Case& c : std::vector<Case>{{"3", "A03", "C03"}, {"?", "A01", "C01"}}) {
    SCOPED_TRACE(c.activeNumber);
    // Both cases share one test and one C: drive. Without the removal the second would find the
    // first one's finished upgrade, with its TAV.CFG and CONFIG3 files, beside the v1 data.
    std::filesystem::remove_all(HostPath("c/TAV"));
    StartHost("a");
    OldRelease();
    const old_release::V1Setup oldSetup{"C:\\", "C:\\TAV", "C:\\DOS\\EDIT.COM", "Network",
                                        c.activeNumber};
    WriteHost("c/TAV/TAV.CFG", oldSetup.Bytes());
    // The last field is the file number, the extension of the stored pair: "3" means AUTOEXEC.3
    // and CONFIG.3. Here it equals the slot's number; the next test covers the case where it does
    // not.
    const old_release::V1Slot network{"Network",  11,         22,         "09:05:04",
                                      "01/03/92", "09:05:06", "01/03/92", "3"};
    // A file number text that is no number: the slot's own number.
    old_release::V1Slot odd = network;
    odd.description = "Odd";
    // The text still finds the files, AUTOEXEC.X and CONFIG.X, but cannot give a new name. Their
    // new names come from the slot: CONFIG7.A07 and CONFIG7.C07.
    odd.number = "X";
    WriteHost("c/TAV/TAV.FIL", old_release::ListV1({{3, network}, {7, odd}}));
    WriteLines("c/TAV/AUTOEXEC.3", {"REM old remark", "NET START"});
    WriteLines("c/TAV/CONFIG.3", {"FILES=30"});
    WriteLines("c/TAV/AUTOEXEC.X", {"ECHO odd"});
    WriteLines("c/TAV/CONFIG.X", {"FILES=10"});

    ChooseAndRun("1");
    ASSERT_EQ(end(), End::Program);
    EXPECT_EQ(Row(3), "Installation Has Been Completed.");

    const SetupRecord setup = SetupOnDisk("C:\\TAV\\TAV.CFG");
    EXPECT_EQ(setup.BootDrive(), "C:\\");
    EXPECT_EQ(setup.EditorPath(), "C:\\DOS\\EDIT.COM");
    EXPECT_EQ(setup.ActiveDescription(), "Network");
    // Active number "3" is looked up among the slots' file numbers and gives slot 3, so A03. "?"
    // gives configuration 1 and A01, even though slot 1 was not used in the old list.
    EXPECT_EQ(setup.ActiveAutoexecExt(), c.activeAutoexecExt);
    EXPECT_EQ(setup.ActiveConfigExt(), c.activeConfigExt);
    // The v1 setup record has no reboot mode to carry over, so the distributed value stays.
    EXPECT_EQ(setup.RebootMode(), SetupRecord{DistributedSetupRecord()}.RebootMode());
    EXPECT_EQ(setup.RunCount(), 2u);

    const ConfigEntry slot3 = SlotOnDisk("C:\\TAV\\TAV.DAT", 3);
    EXPECT_EQ(slot3.Description(), "Network");
    EXPECT_EQ(slot3.FileName(), "CONFIG3");
    EXPECT_EQ(slot3.AutoexecExt(), "A03");
    EXPECT_EQ(slot3.ConfigExt(), "C03");
    EXPECT_EQ(slot3.Password(), "");
    // "REM old remark" stood at the top where a header belongs, so it gives way to the header and
    // "NET START" is kept.
    EXPECT_EQ(Lines("C:\\TAV\\CONFIG3.A03"),
              (std::vector<std::string>{"REM Network / AUTOEXEC.BAT", "NET START"}));
    EXPECT_EQ(Lines("C:\\TAV\\CONFIG3.C03"),
              (std::vector<std::string>{"REM Network / CONFIG.SYS", "FILES=30"}));
    // The size has to be taken after the header is written. A size read before that would fall
    // short of the file on disk.
    EXPECT_EQ(slot3.AutoexecSize(), ReadHost("c/TAV/CONFIG3.A03").size());
    const ConfigEntry slot7 = SlotOnDisk("C:\\TAV\\TAV.DAT", 7);
    EXPECT_EQ(slot7.FileName(), "CONFIG7");
    EXPECT_EQ(slot7.AutoexecExt(), "A07");
    EXPECT_EQ(Lines("C:\\TAV\\CONFIG7.C07"),
              (std::vector<std::string>{"REM Odd / CONFIG.SYS", "FILES=10"}));
    for (const char* gone : {"AUTOEXEC.3", "CONFIG.3", "AUTOEXEC.X", "CONFIG.X"}) {
      EXPECT_FALSE(HostExists(std::string("c/TAV/") + gone)) << gone;
    }
    // In the "?" case slot 1 becomes the active configuration, yet its record is still the
    // distributed one, because the old list had nothing in that slot.
    EXPECT_EQ(SlotOnDisk("C:\\TAV\\TAV.DAT", 1).bytes, DistributedSlot(1).bytes);
    ExpectNoWorkFilesLeft();
    EXPECT_NE(std::find(host().statusMessages.begin(), host().statusMessages.end(),
                        "Renaming TAV.FIL to DAT.TMP"),
              host().statusMessages.end());
  }
}

// A v1 list whose file numbers are not their slots' (entries deleted and added again): each
// slot's pair takes the slot's own extensions, and the active configuration, named by its old
// file number, becomes the slot that held that number.
TEST_F(DataUpgradeTest, AV10ToV12FileNumberOfAnotherSlotGivesTheSlotsOwnExtensions) {
  StartHost("a");
  OldRelease();
  // The active number 5 is a file number, not a slot number: slot 2 holds it, so the active
  // extensions must come out as A02 and C02. Taking it for a slot would make Games active instead
  // of Network.
  WriteHost("c/TAV/TAV.CFG",
            old_release::V1Setup{"C:\\", "", "C:\\DOS\\EDIT.COM", "Network", "5"}.Bytes());
  old_release::V1Slot network, games;
  network.description = "Network";
  network.number = "5";
  games.description = "Games";
  games.number = "2";
  // The numbers are crossed: slot 2 owns AUTOEXEC.5 and slot 5 owns AUTOEXEC.2. Naming the new
  // files by file number would give each slot the other's extensions. The new names, such as
  // CONFIG2.A02, differ from every old one, so neither pair can overwrite the other while they are
  // renamed.
  WriteHost("c/TAV/TAV.FIL", old_release::ListV1({{2, network}, {5, games}}));
  WriteLines("c/TAV/AUTOEXEC.5", {"NET START"});
  WriteLines("c/TAV/CONFIG.5", {"FILES=30"});
  WriteLines("c/TAV/AUTOEXEC.2", {"MOUSE"});
  WriteLines("c/TAV/CONFIG.2", {"FILES=10"});

  ChooseAndRun("1");
  ASSERT_EQ(end(), End::Program);
  EXPECT_EQ(Row(3), "Installation Has Been Completed.");

  const ConfigEntry slot2 = SlotOnDisk("C:\\TAV\\TAV.DAT", 2);
  EXPECT_EQ(slot2.FileName(), "CONFIG2");
  EXPECT_EQ(slot2.AutoexecExt(), "A02");
  EXPECT_EQ(slot2.ConfigExt(), "C02");
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG2.A02"),
            (std::vector<std::string>{"REM Network / AUTOEXEC.BAT", "NET START"}));
  const ConfigEntry slot5 = SlotOnDisk("C:\\TAV\\TAV.DAT", 5);
  EXPECT_EQ(slot5.AutoexecExt(), "A05");
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG5.C05"),
            (std::vector<std::string>{"REM Games / CONFIG.SYS", "FILES=10"}));
  const SetupRecord setup = SetupOnDisk("C:\\TAV\\TAV.CFG");
  EXPECT_EQ(setup.ActiveAutoexecExt(), "A02");
  EXPECT_EQ(setup.ActiveConfigExt(), "C02");
  ExpectNoWorkFilesLeft();
}

TEST_F(DataUpgradeTest, ThisReleasesOwnDataIsCarriedOverWhateverNumberIsChosen) {
  for (const std::string number : {"1", "2", "3"}) {
    SCOPED_TRACE(number);
    std::filesystem::remove_all(HostPath("c/TAV"));
    StartHost("a");
    OldRelease();
    SetupRecord own;
    // Starting from the distributed bytes gives a whole record of this release, so whatever the
    // settings below do not touch still holds real values for the final comparison.
    own.bytes = DistributedSetupRecord();
    // The first 198 bytes of this release's record are those of v2.0 to v2.6.
    const std::string shared = UserSettings().Bytes(198);
    std::copy(shared.begin(), shared.end(), own.bytes.begin());
    own.SetRootReadOnly("Y");
    own.SetUsingCache("Y");
    own.SetCacheFileName("C:\\DOS\\SMARTDRV.EXE");  // longer than v2.6's 12 characters
    own.SetCacheFlushCommand("/C /Q");
    WriteHost("c/TAV/TAV.CFG", std::string(own.bytes.begin(), own.bytes.end()));
    // This release's list has the 128-byte records of v2.6. Choices 1 and 2 name other list
    // layouts, so the setup record's size, not the number typed, must decide how the list is read.
    WriteHost("c/TAV/TAV.DAT", old_release::List<old_release::V2Slot>(
                                   128, {{2, UsedSlot(2, "Work", "WORK", "secret")}}));
    WriteLines("c/TAV/WORK.A02", {"REM Work / AUTOEXEC.BAT"});
    WriteLines("c/TAV/WORK.C02", {"REM Work / CONFIG.SYS"});

    ChooseAndRun(number);
    ASSERT_EQ(end(), End::Program);
    EXPECT_EQ(Row(3), "Installation Has Been Completed.");
    // Every byte but HomeDirectory (the destination) and RunCount.
    SetupRecord installed = SetupOnDisk("C:\\TAV\\TAV.CFG");
    EXPECT_EQ(installed.HomeDirectory(), "C:\\TAV");
    EXPECT_EQ(installed.RunCount(), 2u);
    // The two fields the upgrade is meant to change are put back to their old values, so that one
    // comparison of the whole record covers the rest. The home directory field is one byte longer
    // than its text capacity, and all of it is copied.
    installed.SetRunCount(own.RunCount());
    std::copy_n(own.bytes.begin() + setup_offset::kHomeDirectory,
                setup_capacity::kHomeDirectory + 1,
                installed.bytes.begin() + setup_offset::kHomeDirectory);
    EXPECT_EQ(installed.bytes, own.bytes);
    // A list read as 107-byte records, as choice 2 alone would suggest, would lose this password
    // and misplace the fields from slot 2 on.
    EXPECT_EQ(SlotOnDisk("C:\\TAV\\TAV.DAT", 2).Password(), "secret");
    EXPECT_EQ(SlotOnDisk("C:\\TAV\\TAV.DAT", 2).FileName(), "WORK");
    ExpectNoWorkFilesLeft();
  }
}

// A slot that carries another slot's extensions (data that breaks the slot rules) takes its
// own, and its stored files, found under the extensions the record names, take them too; the
// active configuration named by those extensions follows the slot.
TEST_F(DataUpgradeTest, ASlotWithAnotherSlotsExtensionsTakesItsOwnWithItsFiles) {
  for (const size_t recordSize : {size_t{128}, size_t{107}}) {
    SCOPED_TRACE(recordSize);
    std::filesystem::remove_all(HostPath("c/TAV"));
    StartHost("a");
    OldRelease();
    old_release::V2Setup setup = UserSettings();
    setup.activeAutoexecExt = "A07";
    setup.activeConfigExt = "C07";
    // Setup and list sizes belong together: 246 goes with 128-byte records and choice 3, 198 with
    // 107-byte records and choice 2.
    WriteHost("c/TAV/TAV.CFG", setup.Bytes(recordSize == 128 ? 246 : 198));
    old_release::V2Slot work = UsedSlot(1, "Work", "WORK", "pw");
    work.autoexecExt = "A07";
    work.configExt = "C07";
    WriteHost("c/TAV/TAV.DAT", old_release::List<old_release::V2Slot>(recordSize, {{1, work}}));
    WriteLines("c/TAV/WORK.A07", {"NET START"});
    // This file's header is already right, so it tests the rename alone: the result must have one
    // header, not two. WORK.A07 has none and needs both steps.
    WriteLines("c/TAV/WORK.C07", {"REM Work / CONFIG.SYS", "FILES=40"});

    ChooseAndRun(recordSize == 128 ? "3" : "2");
    ASSERT_EQ(end(), End::Program) << failureDetail();
    EXPECT_EQ(Row(3), "Installation Has Been Completed.");
    const ConfigEntry slot1 = SlotOnDisk("C:\\TAV\\TAV.DAT", 1);
    EXPECT_EQ(slot1.AutoexecExt(), "A01");
    EXPECT_EQ(slot1.ConfigExt(), "C01");
    EXPECT_EQ(slot1.Password(), recordSize == 128 ? "pw" : "");
    EXPECT_EQ(Lines("C:\\TAV\\WORK.A01"),
              (std::vector<std::string>{"REM Work / AUTOEXEC.BAT", "NET START"}));
    EXPECT_EQ(Lines("C:\\TAV\\WORK.C01"),
              (std::vector<std::string>{"REM Work / CONFIG.SYS", "FILES=40"}));
    EXPECT_EQ(slot1.ConfigSize(), ReadHost("c/TAV/WORK.C01").size());
    EXPECT_FALSE(HostExists("c/TAV/WORK.A07"));
    EXPECT_FALSE(HostExists("c/TAV/WORK.C07"));
    // The extension A07 must not turn the record into slot 7. The record stays in slot 1, and slot
    // 7 keeps its distributed bytes.
    EXPECT_EQ(SlotOnDisk("C:\\TAV\\TAV.DAT", 7).bytes, DistributedSlot(7).bytes);
    const SetupRecord installed = SetupOnDisk("C:\\TAV\\TAV.CFG");
    EXPECT_EQ(installed.ActiveAutoexecExt(), "A01");
    EXPECT_EQ(installed.ActiveConfigExt(), "C01");
    ExpectNoWorkFilesLeft();
  }
}

// Two slots of a v2 list name the active extensions A07/C07: a slot that owns them (slot 7)
// keeps them, and the record stays with it; when neither owns them, each takes its own, and
// the record follows the one its active description names (the first when it names neither).
TEST_F(DataUpgradeTest, TwoSlotsNamingTheActiveExtensionsLeaveTheRecordWithOne) {
  struct Case {
    const char* what;
    int first, second;                 // the slots holding A07/C07
    std::string activeExt;             // what the record names afterwards
    std::string firstAfter;            // the first slot's extension afterwards
    std::string description = "Work";  // the record's active description
  };
  const Case cases[] = {
      {"the second owns them", 3, 7, "07", "03"},
      {"neither owns them", 2, 5, "02", "02"},
      {"neither owns them, the record names the second", 2, 5, "05", "02", "Games"},
      {"neither owns them, the record names neither", 2, 5, "02", "02", "Office"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(HostPath("c/TAV"));
    StartHost("a");
    OldRelease();
    old_release::V2Setup setup = UserSettings();
    setup.activeAutoexecExt = "A07";
    setup.activeConfigExt = "C07";
    setup.activeDescription = c.description;
    WriteHost("c/TAV/TAV.CFG", setup.Bytes(246));
    old_release::V2Slot work = UsedSlot(c.first, "Work", "WORK");
    old_release::V2Slot games = UsedSlot(c.second, "Games", "GAMES");
    for (old_release::V2Slot* slot : {&work, &games}) {
      slot->autoexecExt = "A07";
      slot->configExt = "C07";
    }
    WriteHost("c/TAV/TAV.DAT",
              old_release::List<old_release::V2Slot>(128, {{c.first, work}, {c.second, games}}));
    for (const char* name : {"WORK", "GAMES"}) {
      WriteLines(std::string("c/TAV/") + name + ".A07", {std::string("REM ") + name});
      WriteLines(std::string("c/TAV/") + name + ".C07", {std::string("REM ") + name});
    }

    ChooseAndRun("3");
    ASSERT_EQ(end(), End::Program) << failureDetail();
    EXPECT_EQ(Row(3), "Installation Has Been Completed.");
    const ConfigEntry first = SlotOnDisk("C:\\TAV\\TAV.DAT", c.first);
    const ConfigEntry second = SlotOnDisk("C:\\TAV\\TAV.DAT", c.second);
    EXPECT_EQ(first.AutoexecExt(), "A" + c.firstAfter);
    EXPECT_EQ(second.AutoexecExt(), SlotExtensions(c.second).autoexecExt);
    EXPECT_TRUE(HostExists("c/TAV/WORK.A" + c.firstAfter));
    EXPECT_TRUE(HostExists("c/TAV/GAMES." + SlotExtensions(c.second).autoexecExt));
    const SetupRecord installed = SetupOnDisk("C:\\TAV\\TAV.CFG");
    EXPECT_EQ(installed.ActiveAutoexecExt(), "A" + c.activeExt);
    EXPECT_EQ(installed.ActiveConfigExt(), "C" + c.activeExt);
    ExpectNoWorkFilesLeft();
  }
}

// A stored file that is not there ends the upgrade with the run-time error report, whose second
// line names the operation and the file; nothing of the old release is lost, and once the file
// is back the next run completes the upgrade.
TEST_F(DataUpgradeTest, AMissingStoredFileIsReportedAndTheNextRunCompletes) {
  OldRelease();
  WriteHost("c/TAV/TAV.CFG", UserSettings().Bytes(246));
  old_release::V2Slot work = UsedSlot(1, "Work", "WORK", "pw");
  work.autoexecExt = "A07";
  work.configExt = "C07";
  const std::string oldList =
      old_release::List<old_release::V2Slot>(128, {{1, work}, {4, UsedSlot(4, "Games", "GAMES")}});
  WriteHost("c/TAV/TAV.DAT", oldList);
  // WORK.A07 is left out on purpose. Its slot needs a rename from A07 to A01, so the upgrade fails
  // at that step, after both old files have been put aside.
  WriteLines("c/TAV/WORK.C07", {"FILES=40"});
  WriteLines("c/TAV/GAMES.A04", {"SET BLASTER=A220"});
  WriteLines("c/TAV/GAMES.C04", {"FILES=20"});
  const std::string oldSetup = ReadHost("c/TAV/TAV.CFG");

  ChooseAndRun("3");
  ASSERT_EQ(end(), End::RuntimeError);
  // The exit code goes with the cause in the report: 2 for a file not found here, 100 for the disk
  // read error of the short list.
  EXPECT_EQ(exitCode(), 2);
  EXPECT_EQ(failureDetail(), "renaming C:\\TAV\\WORK.A07 to C:\\TAV\\WORK.A01: file not found");
  EXPECT_EQ(ReadHost("c/TAV/CFG.TMP"), oldSetup);
  EXPECT_EQ(ReadHost("c/TAV/DAT.TMP"), oldList);

  WriteLines("c/TAV/WORK.A07", {"NET START"});
  // A new host stands for starting INSTALL again. C:\TAV is not emptied, so the second run meets
  // the work files of the first and completes from them.
  StartHost("a");
  ChooseAndRun("3");
  ASSERT_EQ(end(), End::Program) << failureDetail();
  EXPECT_EQ(Row(3), "Installation Has Been Completed.");
  EXPECT_EQ(host().statusMessages.front(), "Completing An Interrupted Installation");
  // The password was held in the old list, which by now exists as DAT.TMP, so finding it shows the
  // second run converted that copy.
  EXPECT_EQ(SlotOnDisk("C:\\TAV\\TAV.DAT", 1).Password(), "pw");
  EXPECT_EQ(Lines("C:\\TAV\\WORK.A01"),
            (std::vector<std::string>{"REM Work / AUTOEXEC.BAT", "NET START"}));
  EXPECT_EQ(Lines("C:\\TAV\\GAMES.C04"),
            (std::vector<std::string>{"REM Games / CONFIG.SYS", "FILES=20"}));
  ExpectUserSettings(SetupOnDisk("C:\\TAV\\TAV.CFG"));
  ExpectNoWorkFilesLeft();
}

// An old list of fewer than 20 records (a release that wrote it short, a file cut off) is
// carried with the records it holds whole: a record cut off and the slots after it are empty, as
// distributed, and the status line says how many were carried. The installation completes and
// leaves no work file.
TEST_F(DataUpgradeTest, AShortOldListIsCarriedWithItsWholeRecordsAndTheRestEmpty) {
  struct Case {
    std::string what, number, setupFile, listName, list;
    std::map<std::string, std::vector<std::string>> stored;
    int carried;
    int usedSlot;          // carried into its own slot, named
    std::string usedName;  // the file name the slot has afterwards
  };
  const old_release::V1Slot network{"Network",  11,         22,         "09:05:04",
                                    "01/03/92", "09:05:06", "01/04/92", "2"};
  const old_release::V1Slot beyond{"Beyond",   1,          2,          "09:05:04",
                                   "01/03/92", "09:05:06", "01/04/92", "6"};
  const std::vector<Case> cases = {
      {"v2.6, seven records and part of the eighth",
       "3",
       UserSettings().Bytes(246),
       "TAV.DAT",
       old_release::List<old_release::V2Slot>(
           128, {{2, UsedSlot(2, "Work", "WORK", "pw")}, {9, UsedSlot(9, "Lost", "LOST")}})
           .substr(0, 7 * 128 + 60),
       {{"WORK.A02", {"REM Work / AUTOEXEC.BAT"}}, {"WORK.C02", {"REM Work / CONFIG.SYS"}}},
       7,
       2,
       "WORK"},
      {"v1.0 to v1.2, three records",
       "1",
       old_release::V1Setup{"C:\\", "C:\\TAV", "C:\\DOS\\EDIT.COM", "Network", "2"}.Bytes(),
       "TAV.FIL",
       old_release::ListV1({{2, network}, {6, beyond}}).substr(0, 3 * 94),
       {{"AUTOEXEC.2", {"NET START"}}, {"CONFIG.2", {"FILES=30"}}},
       3,
       2,
       "CONFIG2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(HostPath("c/TAV"));
    StartHost("a");
    OldRelease();
    WriteHost("c/TAV/TAV.CFG", c.setupFile);
    WriteHost("c/TAV/" + c.listName, c.list);
    for (const auto& [name, lines] : c.stored) WriteLines("c/TAV/" + name, lines);
    ChooseAndRun(c.number);
    ASSERT_EQ(end(), End::Program) << failureDetail();
    EXPECT_EQ(Row(3), "Installation Has Been Completed.");
    const std::string note =
        "Short Configuration Data File: " + std::to_string(c.carried) + " Of 20 Records Carried";
    const std::vector<std::string>& m = host().statusMessages;
    EXPECT_NE(std::find(m.begin(), m.end(), note), m.end());
    ASSERT_EQ(ReadHost("c/TAV/TAV.DAT").size(), 20 * kConfigEntrySize);
    EXPECT_EQ(SlotOnDisk("C:\\TAV\\TAV.DAT", c.usedSlot).FileName(), c.usedName);
    for (int n = c.carried + 1; n <= kSlotCount; ++n) {
      EXPECT_EQ(SlotOnDisk("C:\\TAV\\TAV.DAT", n).bytes, DistributedSlot(n).bytes) << n;
    }
    ExpectNoWorkFilesLeft();
  }
}

// What an earlier INSTALL of this release left when it was stopped (it renamed the old files
// to CFG.TMP and DAT.TMP, and removed TAV.EXE before copying it): the work files are taken for
// the old data they are, the selection comes even without TAV.EXE, and the upgrade completes.
TEST_F(DataUpgradeTest, WorkFilesAnEarlierRunLeftAreTheOldDataTheUpgradeCompletesFrom) {
  const std::string oldSetup = UserSettings().Bytes(246);
  const std::string oldList =
      old_release::List<old_release::V2Slot>(128, {{2, UsedSlot(2, "Work", "WORK", "secret")}});
  const std::vector<uint8_t> distributedList = DistributedConfigList();
  SetupRecord merged;
  merged.bytes = DistributedSetupRecord();
  std::copy_n(oldSetup.begin(), 198, merged.bytes.begin());
  merged.SetRunCount(2);
  struct Case {
    std::string what;
    std::map<std::string, std::string> files;
  };
  const std::vector<Case> cases = {
      {"the old setup file renamed, nothing else done",
       {{"CFG.TMP", oldSetup}, {"TAV.DAT", oldList}}},
      {"the setup merged, the old list renamed and a distributed one copied",
       {{"TAV.CFG", std::string(merged.bytes.begin(), merged.bytes.end())},
        {"DAT.TMP", oldList},
        {"TAV.DAT", std::string(distributedList.begin(), distributedList.end())},
        {"TAV.EXE", "the new program"}}},
      // The old list's work file alone tells of the earlier release: no program is there.
      {"the setup merged and the old list renamed, no program in the directory",
       {{"TAV.CFG", std::string(merged.bytes.begin(), merged.bytes.end())}, {"DAT.TMP", oldList}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(HostPath("c/TAV"));
    for (const auto& [name, bytes] : c.files) WriteHost("c/TAV/" + name, bytes);
    WriteLines("c/TAV/WORK.A02", {"REM Work / AUTOEXEC.BAT", "NET START"});
    WriteLines("c/TAV/WORK.C02", {"FILES=40"});
    StartHost("a");
    ChooseAndRun("3");
    ASSERT_EQ(end(), End::Program) << failureDetail();
    EXPECT_EQ(Row(3), "Installation Has Been Completed.");
    EXPECT_TRUE(AnyKeyScreenShows(9, "Previous TAV Version Selection"));
    EXPECT_EQ(host().statusMessages.front(), "Completing An Interrupted Installation");
    const SetupRecord setup = SetupOnDisk("C:\\TAV\\TAV.CFG");
    EXPECT_EQ(setup.BootDrive(), "D:\\");
    EXPECT_EQ(setup.EditorPath(), "C:\\DOS\\EDIT.COM");
    EXPECT_EQ(setup.ActiveDescription(), "Work");
    EXPECT_EQ(setup.RunCount(), 2u);
    EXPECT_EQ(setup.HomeDirectory(), "C:\\TAV");
    const ConfigEntry slot2 = SlotOnDisk("C:\\TAV\\TAV.DAT", 2);
    EXPECT_EQ(slot2.Description(), "Work");
    EXPECT_EQ(slot2.Password(), "secret");
    EXPECT_EQ(Lines("C:\\TAV\\WORK.C02"),
              (std::vector<std::string>{"REM Work / CONFIG.SYS", "FILES=40"}));
    EXPECT_EQ(ReadHost("c/TAV/TAV.EXE"), ReadHost("a/TAV.EX_"));
    ExpectNoWorkFilesLeft();
  }
}

TEST_F(DataUpgradeTest, TheSelectionAsksAgainAndBeepsOnlyOnAnEmptyEntry) {
  OldRelease();
  host().PushKey(Ordinary(13));
  host().PushKeys("4");
  host().PushKey(Ordinary(13));  // nothing visible happens
  // Del takes the refused 4 out of the field, so the next Enter meets an empty entry. The refused
  // number itself must not ring, hence exactly one bell at the end.
  host().PushKey(Extended(scan::kDel));
  host().PushKey(Ordinary(13));  // empty: the bell
  host().PushKeys("3");
  host().PushKey(Ordinary(13));
  Run();
  ASSERT_EQ(end(), End::Program);
  EXPECT_EQ(host().bells, 1);
  EXPECT_EQ(Row(3), "Installation Has Been Completed.");
  // A screen is kept for each key read: the first belongs to the destination prompt, the second to
  // the selection. The assertion keeps the index below within the vector.
  ASSERT_GE(host().keyScreens.size(), 2u);
  const TextGrid& g = host().keyScreens[1];  // the first key read of the selection
  EXPECT_EQ(GridRow(g, 9, 15, 50), std::string(10, ' ') + "Previous TAV Version Selection");
  EXPECT_EQ(GridRow(g, 11, 15, 50),
            std::string(6, ' ') + "Select Your Previous TAV Version Below:");
  EXPECT_EQ(GridRow(g, 12, 29, 23), "1) TAV v1.0 to TAV v1.2");
  EXPECT_EQ(GridRow(g, 13, 29, 23), "2) TAV v2.0 to TAV v2.5");
  EXPECT_EQ(GridRow(g, 14, 29, 23), "3) TAV v2.6");
  EXPECT_EQ(GridRow(g, 16, 29, 20), "Enter Number [1-3]:");
  // The prompt is 19 characters from column 29, so it ends in column 47; one blank follows and the
  // cursor waits in column 49.
  EXPECT_EQ(std::make_pair(g.cursorRow, g.cursorColumn), std::make_pair(16, 49));
  EXPECT_EQ(GridRow(g, 18, 20, 14), " ENTER Accept");
}

TEST_F(DataUpgradeTest, EscInTheSelectionEndsTheInstallationAfterAChoiceOfOneMovedTheOldList) {
  OldRelease();
  // Twenty zeroed v1 records of 94 bytes are enough, as the list is moved but not converted in
  // this test.
  WriteHost("c/TAV/TAV.FIL", std::string(20 * 94, 0));
  host().PushKey(Ordinary(13));
  // No Enter follows the digit. Typing 1 is by itself enough to move TAV.FIL to TAV.DAT, and the
  // Esc after it does not move it back, which is why TAV.DAT is among the names expected at the
  // end.
  host().PushKeys("1");
  host().PushKey(Ordinary(27));
  Run();
  ASSERT_EQ(end(), End::Program);
  // Leaving with Esc is an ordinary end with code 0, not a run-time error; the screen alone tells
  // that nothing was installed.
  EXPECT_EQ(exitCode(), 0);
  EXPECT_EQ(Rows(1, 5), (std::vector<std::string>{"Bootvane v2.62", "",
                                                  "Installation Has Not Been Completed.", "", ""}));
  EXPECT_EQ(HostNames("c/TAV"), (std::vector<std::string>{"TAV.DAT", "TAV.EXE", "TAV26.DOC"}));
}

}  // namespace
}  // namespace bv
