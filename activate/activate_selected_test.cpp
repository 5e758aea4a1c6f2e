/*
 * Drives ActivateSelected on a test machine whose C: drive is a host directory, and judges it by
 * what it leaves behind: root files, setup record, screen, bells, pauses and ActivationRefused. A
 * test first arranges slots and settings, then calls Prepare, which opens the store, loads the
 * list and puts the bar on an entry. Changes made after Prepare therefore reach the disk behind
 * the loaded list. Tests that loop over cases call Reset first, so no case sees the files or
 * counters of the one before.
 */
#include "activate/activate_selected.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "manager/list_view.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

class ActivateTest : public TavMachine {
 protected:
  // First (active, in the root) and Second, as the main screen holds them with the bar on
  // list position `selected` and the root check's result `rootMatches`.
  void Prepare(int selected, bool rootMatches = true) {
    Open();
    LoadList(tav());
    tav().list.SelectedIndex = selected;
    // The bar row follows the list position: position 1 is row 9, position 2 is row 10.
    tav().list.BarRow = 8 + selected;
    // ActivateSelected takes this flag as given and compares the root itself only when it is true
    // and the active entry is selected, so a test can let the flag and the files disagree.
    tav().loop.RootMatches = rootMatches;
    ReadSetupRecord(tav().store);
  }

  void TwoEntries() {
    AddEntry(1, "First", "FIRST");
    AddEntry(2, "Second", "SECOND", "", StoredDay(30));
    MakeActive(1);
  }

  // True only when both root files equal the stored pair byte for byte; for SECOND these are
  // SECOND.A02 and SECOND.C02. A half-switched pair answers false.
  bool RootHolds(const std::string& name) {
    return Bytes("C:\\AUTOEXEC.BAT") == Bytes("C:\\TAV\\" + name + ".A0" + Slot(name)) &&
           Bytes("C:\\CONFIG.SYS") == Bytes("C:\\TAV\\" + name + ".C0" + Slot(name));
  }
  // Any name but FIRST is taken as slot 2, so a third entry would need its own case here.
  static std::string Slot(const std::string& name) { return name == "FIRST" ? "1" : "2"; }
};

TEST_F(ActivateTest, Outcomes) {
  struct Case {
    std::string name;
    std::function<void(ActivateTest&)> arrange;  // after the two entries, before the open
    int selected;
    std::function<void(ActivateTest&)> afterOpen;
    bool copied;
    bool refusedAfter;  // ActivationRefused afterwards; it is true before every case
    int bells;
    std::vector<int> pauses;
  };
  // The password case types PW against pw, so letter case counts. The cases that never reach the
  // password or the copy expect ActivationRefused to keep the true it was given.
  const std::vector<Case> cases = {
      {"copied", nullptr, 2, nullptr, true, false, 0, {}},
      {"refused",
       [](ActivateTest& t) { t.slot(2).SetPassword("pw"); },
       2,
       [](ActivateTest& t) { t.host().PushKeys("PW\r"); },
       false,
       true,
       1,
       {}},
      {"already active", nullptr, 1, nullptr, false, true, 1, {2000}},
      // The root changed since the check: nothing to report, nothing copied.
      {"active but changed since",
       nullptr,
       1,
       [](ActivateTest& t) { t.EditRootByHand("CONFIG.SYS"); },
       false,
       true,
       0,
       {}},
      {"empty file",
       [](ActivateTest& t) { ASSERT_EQ(t.disk().ReplaceFile("C:\\TAV\\SECOND.C02", {}), 0); },
       2,
       nullptr,
       false,
       true,
       1,
       {2000}},
      {"not found",
       nullptr,
       2,
       [](ActivateTest& t) {
         // The list still shows Second while its slot on disk now carries another description, so
         // the search by description finds no slot and rings twice.
         ConfigEntry e = t.SlotOnDisk(2);
         e.SetDescription("Renamed behind the list");
         ASSERT_EQ(t.disk().WriteRecord("C:\\TAV\\TAV.DAT", kConfigEntrySize, 1, e.bytes.data()),
                   0);
       },
       false,
       true,
       2,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    TwoEntries();
    if (c.arrange) c.arrange(*this);
    Prepare(c.selected);
    if (c.afterOpen) c.afterOpen(*this);
    // Taken after afterOpen, so a root file edited by hand there belongs to the state that must
    // survive.
    const std::vector<uint8_t> rootAutoexec = Bytes("C:\\AUTOEXEC.BAT");
    const std::vector<uint8_t> rootConfig = Bytes("C:\\CONFIG.SYS");
    tav().loop.ActivationRefused = true;
    ActivateSelected(tav());
    EXPECT_EQ(tav().loop.ActivationRefused, c.refusedAfter);
    EXPECT_EQ(host().bells, c.bells);
    EXPECT_EQ(host().pauses, c.pauses);
    EXPECT_EQ(RootHolds("SECOND"), c.copied);
    EXPECT_EQ(SetupOnDisk().ActiveDescription(), c.copied ? "Second" : "First");
    if (!c.copied) {
      EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), rootAutoexec);
      EXPECT_EQ(Bytes("C:\\CONFIG.SYS"), rootConfig);
    }
  }
}

// The copied line starts at column 31 because Second has 6 letters and 40 - (6 + 13) / 2 is 31 in
// whole numbers. Its 16 cells are 8 for the label and 8 for the name with a space on each side.
TEST_F(ActivateTest, CopyCarriesTheStoredStampsAndRecordsTheEntry) {
  TwoEntries();
  // The clock is set apart from the stored stamps, so a copy stamped with the current time would
  // not pass for one that carries its stored file's stamp.
  host().SetClock(DosDateTime{2020, 5, 5, 10, 0, 0, 0});
  Prepare(2);
  ActivateSelected(tav());
  EXPECT_TRUE(RootHolds("SECOND"));
  const DosStamp a = Stamp("C:\\AUTOEXEC.BAT");
  EXPECT_TRUE(a.SameDosStamp(StoredDay(30))) << a.year << " " << a.hour << ":" << a.minute;
  EXPECT_TRUE(Stamp("C:\\CONFIG.SYS").SameDosStamp(Stamp("C:\\TAV\\SECOND.C02")));
  const SetupRecord s = SetupOnDisk();
  EXPECT_EQ(s.ActiveDescription(), "Second");
  EXPECT_EQ(s.ActiveAutoexecExt(), "A02");
  EXPECT_EQ(s.ActiveConfigExt(), "C02");
  EXPECT_EQ(tav().store.setup.ActiveDescription(), "Second");
  // The other fields of the record are those it had (LoadSetup counted the start).
  SetupRecord expected = setup();
  expected.SetActiveDescription("Second");
  expected.SetActiveAutoexecExt("A02");
  expected.SetActiveConfigExt("C02");
  expected.SetRunCount(setup().RunCount() + 1);
  // Comparing the whole record also catches a change to a field the activation has no business
  // with.
  EXPECT_EQ(s.bytes, expected.bytes);
  // Row 4 names the copy; the window is gone.
  EXPECT_EQ(Text(4, 31, 16), "Copied:  Second ");
  EXPECT_EQ(Text(10, 20, 10), std::string(10, ' '));
}

// The root check found a difference, so the active configuration is copied again.
TEST_F(ActivateTest, ActiveConfigurationIsCopiedAgainWhenTheRootDiffered) {
  TwoEntries();
  EditRootByHand("AUTOEXEC.BAT");
  // With RootMatches false the already-active branch is skipped although the description is the
  // active one, and the ordinary copy runs.
  Prepare(1, /*rootMatches=*/false);
  ActivateSelected(tav());
  EXPECT_TRUE(RootHolds("FIRST"));
  EXPECT_EQ(host().pauses.size(), 0u);
  EXPECT_FALSE(tav().loop.ActivationRefused);
}

TEST_F(ActivateTest, PasswordAnswers) {
  struct Case {
    std::string typed;  // then Enter, or Esc when empty-and-escaped
    bool escape;
    bool copied;
    int bells;
  };
  // The match is exact: a different case, a trailing space or an empty answer is refused with a
  // bell. Esc after the right password also refuses, but silently.
  const std::vector<Case> cases = {
      {"Secret", false, true, 0}, {"secret", false, false, 1}, {"Secret ", false, false, 1},
      {"", false, false, 1},      {"Secret", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + (c.escape ? " Esc" : " Enter"));
    Reset();
    TwoEntries();
    slot(2).SetPassword("Secret");
    Prepare(2);
    host().PushKeys(c.typed);
    host().PushKey(Ordinary(c.escape ? 27 : 13));
    ActivateSelected(tav());
    EXPECT_EQ(RootHolds("SECOND"), c.copied);
    EXPECT_EQ(tav().loop.ActivationRefused, !c.copied);
    EXPECT_EQ(host().bells, c.bells);
    EXPECT_EQ(host().KeysLeft(), 0u);
  }
}

TEST_F(ActivateTest, RootReadOnlySetting) {
  struct Case {
    std::string rootReadOnly;
    bool readOnlyBefore, readOnlyAfter;
  };
  // Each case starts from the opposite attribute, so the result must come from the setting. Only a
  // capital Y sets read-only; y clears it just as N does.
  for (const Case& c :
       std::vector<Case>{{"Y", false, true}, {"N", true, false}, {"y", true, false}}) {
    SCOPED_TRACE(c.rootReadOnly);
    Reset();
    TwoEntries();
    setup().SetRootReadOnly(c.rootReadOnly);
    if (c.readOnlyBefore) {
      ASSERT_EQ(disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 0);
      ASSERT_EQ(disk().SetReadOnlyAlone("C:\\CONFIG.SYS"), 0);
    }
    Prepare(2);
    ActivateSelected(tav());
    EXPECT_TRUE(RootHolds("SECOND"));
    for (const char* root : {"C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS"}) {
      uint8_t attributes = 0;
      ASSERT_EQ(disk().GetAttributes(root, &attributes), 0);
      EXPECT_EQ((attributes & attr::kReadOnly) != 0, c.readOnlyAfter) << root;
    }
  }
}

// With a disk cache the copy window stays up two seconds longer after the second copy.
TEST_F(ActivateTest, CopyWindowStaysWithADiskCache) {
  TwoEntries();
  setup().SetUsingCache("Y");
  // The window is closed before ActivateSelected returns, so only a screen recorded during the
  // pause can show it.
  host().recordPauseScreens = true;
  Prepare(2);
  ActivateSelected(tav());
  ASSERT_EQ(host().pauses, std::vector<int>{2000});
  const TextGrid& shown = host().pauseScreens[0];
  EXPECT_EQ(GridText(shown, 10, 25, 30), "Copying Selected Files to Root");
  EXPECT_EQ(GridText(shown, 12, 20, 40), "  Copying SECOND.A02 to C:\\AUTOEXEC.BAT ");
  EXPECT_EQ(GridText(shown, 13, 20, 40), "   Copying SECOND.C02 to C:\\CONFIG.SYS  ");
  EXPECT_EQ(shown.At(10, 25).attr, PairAttr(9));
  EXPECT_EQ(shown.At(12, 22).attr, PairAttr(8));
  // Row 13 is written with kKeepAttr, so this holds only if the dialog has already coloured its
  // body with pair 8.
  EXPECT_EQ(shown.At(13, 22).attr, PairAttr(8));
  // The frame's 6 rows and 41 columns include the shadow: from row 10, column 20 the corner falls
  // on 10 + 5 = 15 and 20 + 40 = 60.
  EXPECT_EQ(shown.At(15, 60).attr, 0x08);  // the shadow's corner
  EXPECT_TRUE(RootHolds("SECOND"));
}

// A pair of several megabytes reaches the root byte for byte, each file with its stored file's
// modification time to the nanosecond, and nothing else is left in the root.
TEST_F(ActivateTest, ALargePairArrivesByteExactWithItsStamp) {
  TwoEntries();
  std::string autoexec, config;
  // The i / 251 term shifts the pattern every 251 bytes, so it does not simply repeat every 256
  // and a repeated or misplaced block shows up.
  for (int i = 0; i < 3 * 1024 * 1024; ++i) autoexec += static_cast<char>((i * 7 + i / 251) & 0xFF);
  // The 17 extra bytes leave a short tail after the last full block, which a copy in blocks must
  // not drop or pad.
  for (int i = 0; i < 2 * 1024 * 1024 + 17; ++i) config += static_cast<char>((i * 13) & 0xFF);
  const std::string home = hostDir() + "/TAV/";
  e2e::WriteHostFile(home + "SECOND.A02", autoexec);
  e2e::WriteHostFile(home + "SECOND.C02", config);
  // The two times differ in seconds and nanoseconds, so swapped or rounded stamps fail.
  e2e::SetModificationTime(home + "SECOND.A02", 700000000, 123456789);
  e2e::SetModificationTime(home + "SECOND.C02", 700000010, 987654321);
  Prepare(2);
  ActivateSelected(tav());

  // Compared inside EXPECT_TRUE, so a failure does not print megabytes of contents.
  EXPECT_TRUE(e2e::ReadHostFile(hostDir() + "/AUTOEXEC.BAT") == autoexec);
  EXPECT_TRUE(e2e::ReadHostFile(hostDir() + "/CONFIG.SYS") == config);
  EXPECT_TRUE(
      e2e::SameTime(e2e::ModificationTime(hostDir() + "/AUTOEXEC.BAT"), {700000000, 123456789}));
  EXPECT_TRUE(
      e2e::SameTime(e2e::ModificationTime(hostDir() + "/CONFIG.SYS"), {700000010, 987654321}));
  // A set, because directory iteration has no fixed order; a temporary file left by the switch
  // would appear as an extra name.
  std::set<std::string> root;
  for (const auto& e : std::filesystem::directory_iterator(hostDir())) {
    root.insert(e.path().filename().string());
  }
  EXPECT_EQ(root, (std::set<std::string>{"AUTOEXEC.BAT", "CONFIG.SYS", "TAV"}));
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "Second");
}

}  // namespace
}  // namespace bv
