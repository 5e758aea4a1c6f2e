/*
 * Drives the warning screen and its reconcile menu on a simulated machine, with scripted keys, and
 * checks what is left on disk, on screen and in the loop flags. A test sets up entries and a root
 * that differs from the active one, opens the program and queues keys before the menu starts
 * reading them. It then runs the comparison, the warning and the menu in that order, because the
 * warning and the copies depend on the flags set by the comparison. Files are compared by bytes
 * and DOS stamp against snapshots taken beforehand, so an unwanted rewrite shows up as well as a
 * wrong result.
 */
#include "manager/root_reconciliation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "manager/list_view.h"
#include "screen/key_buttons.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

constexpr char kCopyingWord[] = "Copying Current Selection";

class RootReconciliationTest : public TavMachine {
 protected:
  // Tests that loop over cases call this first in each round. Otherwise the disk, the key script,
  // the bell count and the recorded pauses of one case would carry over into the next.
  void Reset() {
    TearDown();
    SetUp();
  }

  // Office (CONFIG1) is active and the root holds its pair; Home (CONFIG2) is another entry.
  void PrepareOfficeAndHome() {
    AddEntry(1, "Office", "CONFIG1");
    AddEntry(2, "Home", "CONFIG2");
    MakeActive(1);
  }

  void Enter() { host().PushKey(Ordinary(13)); }
  void Keys(const std::string& text) { host().PushKeys(text); }

  // The check the main screen makes before a copy, then the warning and the menu; false when
  // the menu waited for a key the script did not hold (the screen stays as it was then).
  bool Reconcile(const std::string& word = kCopyingWord) {
    // The flags are cleared first so that what the warning shows comes from this comparison alone.
    // A root that matches fails the expectation here, before the menu could hide a mistake in the
    // test's setup.
    Store& store = tav().store;
    store.AutoexecDiffers = store.ConfigDiffers = store.BothDiffer = false;
    CompareWithRoot(store);
    EXPECT_TRUE(store.AutoexecDiffers || store.ConfigDiffers) << "the root matches";
    try {
      ShowRootWarning(tav());
      ReconcileRoot(tav(), word);
      // True means that ReconcileRoot returned, whether by a choice or by a cancel. Tests tell the
      // two apart by ActivationAllowed and ReenterLoop.
      return true;
    } catch (const KeyScriptExhausted&) {
      // The exception leaves ReconcileRoot inside its key loop, so CloseWarning has not run and
      // the warning and menu can still be read from the grid.
      return false;
    }
  }

  bool ReadOnly(const std::string& path) {
    // Starts at 0, so a failed read reports the file as writable in addition to failing the
    // expectation.
    uint8_t attributes = 0;
    EXPECT_EQ(disk().GetAttributes(path, &attributes), 0) << path;
    return (attributes & attr::kReadOnly) != 0;
  }
  // A copy of the file with its stamp: bytes and DOS stamp.
  struct Snapshot {
    std::vector<uint8_t> bytes;
    DosStamp stamp;
  };
  Snapshot Take(const std::string& path) { return {Bytes(path), Stamp(path)}; }
  // Checks contents and stamp separately: a file rewritten with the same bytes but a new stamp
  // still counts as changed.
  void ExpectSame(const std::string& path, const Snapshot& was) {
    EXPECT_EQ(Bytes(path), was.bytes) << path;
    EXPECT_TRUE(Stamp(path).SameDosStamp(was.stamp)) << path;
  }
  // Reads the source at the time of the call. It therefore proves that the two files are equal
  // now, not which one was copied; tests pair it with a snapshot or known lines where the
  // direction matters.
  void ExpectCopyOf(const std::string& path, const std::string& source) {
    ExpectSame(path, Take(source));
  }
  // A row's text centred between columns 10 and 70 of the warning screen.
  std::string Centred(int row, const std::string& text) {
    // The middle of columns 10 to 70 is column 40, so a text starts at (81 - length) / 2, rounded
    // down. The prompt "Enter Selection [1-4]:" has 22 characters and starts at (81 - 22) / 2 =
    // 29.
    return Text(row, (81 - static_cast<int>(text.size())) / 2, static_cast<int>(text.size()));
  }
};

// Queues no keys, so each case stops at the menu's first read and the complete screen can be
// inspected.
TEST_F(RootReconciliationTest, TheWarningNamesTheDifferingFilesAndTheMenuItsWord) {
  struct Case {
    // Root files to change before the comparison; they decide which of the three pairs of warning
    // lines appears.
    std::vector<std::string> editedByHand;
    std::string word;
    std::string first, second;
  };
  const std::vector<Case> cases = {
      {{"AUTOEXEC.BAT", "CONFIG.SYS"},
       "Exiting to DOS",
       "THE ACTIVE AUTOEXEC AND CONFIG FILES DO NOT",
       "MATCH THE CURRENT ROOT DIRECTORY FILES."},
      {{"AUTOEXEC.BAT"},
       kCopyingWord,
       "THE ACTIVE AUTOEXEC.BAT FILE DOES NOT MATCH",
       "THE CURRENT ROOT DIRECTORY AUTOEXEC.BAT FILE."},
      {{"CONFIG.SYS"},
       "Exiting To DOS",
       "THE ACTIVE CONFIG.SYS FILE DOES NOT MATCH",
       "THE CURRENT ROOT DIRECTORY CONFIG.SYS FILE."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Reset();
    PrepareOfficeAndHome();
    for (const std::string& name : c.editedByHand) EditRootByHand(name);
    Open();
    // The bar is drawn in its normal colours first, so that the dimmed colours checked at the end
    // must come from the menu.
    ShowCommandBar(tav().screen);
    ASSERT_FALSE(Reconcile(c.word));  // waits at the menu

    EXPECT_EQ(Centred(5, "WARNING!!!   WARNING!!!   WARNING!!!   WARNING!!!"),
              "WARNING!!!   WARNING!!!   WARNING!!!   WARNING!!!");
    // The title row covers columns 10 to 69, so both of its ends are probed.
    EXPECT_EQ(AttrAt(5, 10), PairAttr(9));
    EXPECT_EQ(AttrAt(5, 69), PairAttr(9));
    EXPECT_EQ(AttrAt(6, 10), PairAttr(3));
    // The bottom right corner of the panel: row 5 + 17 - 1 = 21, column 10 + 60 - 1 = 69.
    EXPECT_EQ(AttrAt(21, 69), PairAttr(3));
    EXPECT_EQ(AttrAt(6, 70), PairAttr(21));  // no shadow
    EXPECT_EQ(Centred(8, c.first), c.first);
    EXPECT_EQ(Centred(9, c.second), c.second);
    EXPECT_EQ(AttrAt(8, (81 - static_cast<int>(c.first.size())) / 2), PairAttr(3));
    EXPECT_EQ(Centred(11, "Please enter the corresponding number to"),
              "Please enter the corresponding number to");
    EXPECT_EQ(Centred(12, "indicate your selection."), "indicate your selection.");
    EXPECT_EQ(AttrAt(11, 20), PairAttr(8));
    EXPECT_EQ(Text(14, 15, 49), "1) Copy Current Selection Files to Root Directory");
    EXPECT_EQ(Text(15, 15, 49), "2) Copy Root Directory Files to Current Selection");
    EXPECT_EQ(Text(16, 15, 49), "3) Add Root Directory Files to Configuration List");
    // Column 15 is index 14 of the row's text. The comparison runs to the end of that text, so
    // anything left over after the word would fail it.
    EXPECT_EQ(Row(17).substr(14), "4) Continue with " + c.word);
    EXPECT_EQ(Text(19, 29, 22), "Enter Selection [1-4]:");
    EXPECT_EQ(grid().cursorRow, 19);
    // The prompt fills columns 29 to 50, and the cursor waits in the column after it.
    EXPECT_EQ(grid().cursorColumn, 51);
    EXPECT_FALSE(grid().cursor.Hidden());
    // ReconcileRoot clears this before it waits for a key, so activation stays blocked until a
    // choice is made.
    EXPECT_FALSE(tav().loop.ActivationAllowed);
    EXPECT_EQ(AttrAt(24, 3), PairColours(tav().screen, 17));  // the bar is dimmed
  }
}

// Covers a root where one part matches and the other differs. CopyDifferingPartsToRoot leaves the
// name of a matching part empty, and CopyPairToRoot must then leave that root file alone.
TEST_F(RootReconciliationTest, ChoiceOneCopiesOnlyTheDifferingPartBack) {
  for (const std::string readOnly : {"N", "Y"}) {
    SCOPED_TRACE(readOnly);
    Reset();
    PrepareOfficeAndHome();
    // The root AUTOEXEC.BAT has other contents under the same size and stamp: it matches, so
    // it must not be copied.
    std::vector<uint8_t> lookalike = Bytes("C:\\TAV\\CONFIG1.A01");
    // Replaces one byte in place, which keeps the size; the stamp is passed on to ReplaceFile. If
    // AUTOEXEC.BAT were copied after all, the stored byte would come back and the comparison with
    // lookalike below would fail.
    lookalike[4] = 'o';
    const DosStamp stamp = Stamp("C:\\TAV\\CONFIG1.A01");
    ASSERT_EQ(disk().ReplaceFile("C:\\AUTOEXEC.BAT", lookalike, &stamp), 0);
    EditRootByHand("CONFIG.SYS");
    setup().SetRootReadOnly(readOnly);
    // The target is read-only in both rounds, so the copy has to replace a read-only file. Its
    // attribute afterwards must follow the setting: cleared for "N", set for "Y".
    ASSERT_EQ(disk().SetReadOnlyAlone("C:\\CONFIG.SYS"), 0);
    Open();
    ShowCommandBar(tav().screen);
    // Taken with the command bar shown and before the warning opens. The later comparison of all
    // cells covers both the area under the warning and the bar's return from its dimmed state.
    const TextGrid before = grid();
    const Snapshot storedConfig = Take("C:\\TAV\\CONFIG1.C01");
    Keys("1");
    ASSERT_TRUE(Reconcile());

    ExpectCopyOf("C:\\CONFIG.SYS", "C:\\TAV\\CONFIG1.C01");
    ExpectSame("C:\\TAV\\CONFIG1.C01", storedConfig);
    EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), lookalike);
    EXPECT_EQ(ReadOnly("C:\\CONFIG.SYS"), readOnly == "Y");
    EXPECT_TRUE(tav().loop.ActivationAllowed);
    EXPECT_FALSE(tav().loop.ReenterLoop);
    EXPECT_TRUE(grid().cells == before.cells);
    EXPECT_TRUE(grid().cursor.Hidden());
    EXPECT_EQ(host().bells, 0);
  }
}

// The copy goes from the root to the stored files here, and the sources are read-only. Stamps
// travel with the contents; without them the second comparison at the end would report the pair as
// different again.
TEST_F(RootReconciliationTest, ChoiceTwoTakesTheRootFilesSoTheNextCheckMatches) {
  PrepareOfficeAndHome();
  EditRootByHand("AUTOEXEC.BAT");
  EditRootByHand("CONFIG.SYS");
  setup().SetRootReadOnly("Y");
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 0);
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\CONFIG.SYS"), 0);
  Open();
  // Home is not the active entry, so its file serves as the control that only the active slot's
  // files are written.
  const Snapshot home = Take("C:\\TAV\\CONFIG2.A02");
  Keys("2");
  ASSERT_TRUE(Reconcile());

  ExpectCopyOf("C:\\TAV\\CONFIG1.A01", "C:\\AUTOEXEC.BAT");
  ExpectCopyOf("C:\\TAV\\CONFIG1.C01", "C:\\CONFIG.SYS");
  // This line was typed into the root, so finding it in the stored file proves the direction of
  // the copy.
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG1.A01")[0], "REM changed by hand");
  ExpectSame("C:\\TAV\\CONFIG2.A02", home);
  EXPECT_TRUE(tav().loop.ActivationAllowed);

  Store& store = tav().store;
  store.AutoexecDiffers = store.ConfigDiffers = store.BothDiffer = false;
  CompareWithRoot(store);
  EXPECT_FALSE(store.AutoexecDiffers);
  EXPECT_FALSE(store.ConfigDiffers);
}

// With a lookup result of 0, choice 1 skips its copy and choice 2 returns before building its
// list. The menu still finishes as for any choice made, with activation allowed.
TEST_F(RootReconciliationTest, ChoicesOneAndTwoDoNothingWhenNoSlotCarriesTheActiveExtension) {
  for (const std::string choice : {"1", "2"}) {
    SCOPED_TRACE(choice);
    Reset();
    PrepareOfficeAndHome();
    // The check finds Office by its description; the extensions name no slot.
    setup().SetActiveAutoexecExt("");
    setup().SetActiveConfigExt("");
    EditRootByHand("AUTOEXEC.BAT");
    EditRootByHand("CONFIG.SYS");
    Open();
    const Snapshot rootAutoexec = Take("C:\\AUTOEXEC.BAT");
    const Snapshot rootConfig = Take("C:\\CONFIG.SYS");
    const Snapshot storedAutoexec = Take("C:\\TAV\\CONFIG1.A01");
    const Snapshot storedConfig = Take("C:\\TAV\\CONFIG1.C01");
    Keys(choice);
    ASSERT_TRUE(Reconcile());
    ExpectSame("C:\\AUTOEXEC.BAT", rootAutoexec);
    ExpectSame("C:\\CONFIG.SYS", rootConfig);
    ExpectSame("C:\\TAV\\CONFIG1.A01", storedAutoexec);
    ExpectSame("C:\\TAV\\CONFIG1.C01", storedConfig);
    EXPECT_TRUE(tav().loop.ActivationAllowed);
  }
}

// Follows choice 3 through a confirmed save: AddConfiguration creates the entry, the root lines
// are appended to its files, and the differing part of the active entry goes back to the root.
// Only CONFIG.SYS is changed, so AUTOEXEC.BAT shows what happens to a matching part.
TEST_F(RootReconciliationTest, ChoiceThreeKeepsTheRootAsANewEntryAndPutsTheActiveOneBack) {
  PrepareOfficeAndHome();
  WriteStored("C:\\CONFIG.SYS", {"REM by hand", "FILES=40", "", "DEVICE=X.SYS"},
              StampFromLocal(1993, 6, 1, 12, 0, 0));
  Open();
  // Loads the two existing entries into the list, which gives the count of 2 checked at the end.
  LoadList(tav());
  const Snapshot rootAutoexec = Take("C:\\AUTOEXEC.BAT");
  // This key goes to the menu; the keys after it are read by the add dialog that choice 3 opens.
  Keys("3");
  Keys("Root copy");
  Enter();
  Enter();
  Enter();
  Enter();  // save; no import question follows
  ASSERT_TRUE(Reconcile());

  // Slots 1 and 2 are taken, so the entry lands in slot 3, and the number appears in CONFIG3 as
  // well as in the extensions A03 and C03.
  const ConfigEntry added = SlotOnDisk(3);
  EXPECT_EQ(added.Description(), "Root copy");
  EXPECT_EQ(added.FileName(), "CONFIG3");
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG3.A03"),
            (std::vector<std::string>{"REM Root copy / AUTOEXEC.BAT", "PATH C:\\DOS;C:\\CONFIG1"}));
  // The new file keeps its own heading remark. "REM by hand" from the root is dropped, while the
  // blank line between the two settings is kept.
  EXPECT_EQ(
      Lines("C:\\TAV\\CONFIG3.C03"),
      (std::vector<std::string>{"REM Root copy / CONFIG.SYS", "FILES=40", "", "DEVICE=X.SYS"}));
  // The differing root file is the active configuration's again; the other was left alone.
  ExpectCopyOf("C:\\CONFIG.SYS", "C:\\TAV\\CONFIG1.C01");
  ExpectSame("C:\\AUTOEXEC.BAT", rootAutoexec);
  // The root lines are appended after the entry was saved, so the size recorded at the save would
  // be too small. The record on disk must hold the size after the append.
  uint32_t size = 0;
  ASSERT_EQ(disk().FileSize("C:\\TAV\\CONFIG3.C03", &size), 0);
  EXPECT_EQ(added.ConfigSize(), size);
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "Office");
  // The list on screen waits for its next reload.
  EXPECT_EQ(tav().list.ListCount, 2);
  EXPECT_FALSE(tav().loop.AddFromReconciliation);
  EXPECT_FALSE(tav().loop.AddingNew);
  EXPECT_TRUE(tav().loop.ActivationAllowed);
  EXPECT_TRUE(host().pauses.empty());
}

// Without CONFIG.SYS in the root there is no pair to keep: the window names the missing
// file, and neither the list nor any stored file changes.
TEST_F(RootReconciliationTest, ChoiceThreeWithARootFileMissingAddsNothing) {
  // RootFilesPresent stops choice 3 before any flag is set or dialog opened. The menu then closes
  // in the usual way, so activation is allowed even though nothing was added.
  PrepareOfficeAndHome();
  std::filesystem::remove(hostDir() + "/CONFIG.SYS");
  Open();
  // Makes the host keep a copy of the grid at each pause. The message window is gone again by the
  // time Reconcile returns, so it can be checked only there.
  host().recordPauseScreens = true;
  const std::set<std::string> before = HomeFiles();
  const Snapshot rootAutoexec = Take("C:\\AUTOEXEC.BAT");
  Keys("3");
  ASSERT_TRUE(Reconcile());
  bool named = false;
  for (const TextGrid& g : host().pauseScreens) {
    named = named || (GridText(g, 10, 28, 25) == "Root CONFIG.SYS Not Found" &&
                      GridText(g, 12, 28, 24) == "C:\\CONFIG.SYS Not Found.");
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(SlotOnDisk(3).Free());
  EXPECT_EQ(HomeFiles(), before);
  ExpectSame("C:\\AUTOEXEC.BAT", rootAutoexec);
  EXPECT_FALSE(disk().FileExists("C:\\CONFIG.SYS"));
  EXPECT_TRUE(tav().loop.ActivationAllowed);
}

// The save writes the new heading over the old remark, and the append adds the root lines below
// the kept ones. For AUTOEXEC that gives the heading, "SET OLD=1" from the old file and "ECHO ON"
// from the root; the root's own remark is left out.
TEST_F(RootReconciliationTest, ChoiceThreeAppendsTheRootLinesAfterFilesKeptFromADeletedEntry) {
  PrepareOfficeAndHome();
  slot(3).SetFileName("CONFIG3");  // deleted, files kept
  WriteStored("C:\\TAV\\CONFIG3.A03", {"REM Old / AUTOEXEC.BAT", "SET OLD=1"}, StoredDay());
  WriteStored("C:\\TAV\\CONFIG3.C03", {"REM Old / CONFIG.SYS", "DEVICE=OLD.SYS"}, StoredDay());
  EditRootByHand("AUTOEXEC.BAT");
  Open();
  Keys("3Root copy");
  Enter();
  Enter();
  Enter();
  Enter();
  ASSERT_TRUE(Reconcile());
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG3.A03"),
            (std::vector<std::string>{"REM Root copy / AUTOEXEC.BAT", "SET OLD=1", "ECHO ON"}));
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG3.C03"),
            (std::vector<std::string>{"REM Root copy / CONFIG.SYS", "DEVICE=OLD.SYS", "FILES=21"}));
  ExpectCopyOf("C:\\AUTOEXEC.BAT", "C:\\TAV\\CONFIG1.A01");
  EXPECT_EQ(host().KeysLeft(), 0u);  // no overwrite question
}

// With no free slot the add ends at once and sets ListWasFull, and KeepRootAsTemporaryFiles takes
// over. It copies both root files whether or not they differ, and the root itself is not put back
// to the active entry.
TEST_F(RootReconciliationTest, ChoiceThreeWithAFullListKeepsTheRootAsTemporaryFiles) {
  for (const std::string readOnly : {"N", "Y"}) {
    SCOPED_TRACE(readOnly);
    Reset();
    for (int n = 1; n <= kSlotCount; ++n)
      AddEntry(n, "Entry " + std::to_string(n), "E" + std::to_string(n));
    MakeActive(1);
    EditRootByHand("AUTOEXEC.BAT");
    WriteStored("C:\\CONFIG.SYS", {"FILES=99"}, StampFromLocal(1994, 1, 1, 0, 0, 0));
    // An older copy with other contents and an older stamp must be replaced completely, not
    // appended to or left in place.
    WriteStored("C:\\TAV\\AUTOEXEC.TMP", {"an older copy", "with more lines"}, StoredDay());
    // Read-only root files are read all the same; the copies of them stay writable, so the next
    // such copy can replace them.
    setup().SetRootReadOnly(readOnly);
    if (readOnly == "Y") {
      ASSERT_EQ(disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 0);
      ASSERT_EQ(disk().SetReadOnlyAlone("C:\\CONFIG.SYS"), 0);
    }
    Open();
    ShowCommandBar(tav().screen);
    const TextGrid before = grid();
    const Snapshot rootAutoexec = Take("C:\\AUTOEXEC.BAT");
    const Snapshot rootConfig = Take("C:\\CONFIG.SYS");
    const std::vector<uint8_t> list = Bytes("C:\\TAV\\TAV.DAT");
    host().recordPauseScreens = true;
    Keys("3");
    ASSERT_TRUE(Reconcile());

    ExpectCopyOf("C:\\TAV\\AUTOEXEC.TMP", "C:\\AUTOEXEC.BAT");
    ExpectCopyOf("C:\\TAV\\CONFIG.TMP", "C:\\CONFIG.SYS");
    ExpectSame("C:\\AUTOEXEC.BAT", rootAutoexec);
    ExpectSame("C:\\CONFIG.SYS", rootConfig);
    EXPECT_EQ(Bytes("C:\\TAV\\TAV.DAT"), list);
    // Two windows follow each other, each with one bell and a pause of 2000 ms: first the add's
    // own message that the list is full, then the one that names the copies.
    EXPECT_EQ(host().pauses, (std::vector<int>{2000, 2000}));
    EXPECT_EQ(host().bells, 2);
    // An ASSERT, because the lines below index both recorded screens.
    ASSERT_EQ(host().pauseScreens.size(), 2u);
    EXPECT_EQ(GridText(host().pauseScreens[0], 13, 27, 27), "Configuration List Is Full.");
    const TextGrid& told = host().pauseScreens[1];
    EXPECT_EQ(GridText(told, 10, 29, 23), "Configuration List Full");
    EXPECT_EQ(told.At(10, 29).attr, PairAttr(9));
    // This line has 54 characters, so it starts at column (81 - 54) / 2 = 13 and ends at 66,
    // inside the window's columns 10 to 69.
    const std::string first = "C:\\AUTOEXEC.BAT has been copied to C:\\TAV\\AUTOEXEC.TMP";
    const std::string second = "C:\\CONFIG.SYS has been copied to C:\\TAV\\CONFIG.TMP";
    EXPECT_EQ(GridText(told, 12, (81 - static_cast<int>(first.size())) / 2,
                       static_cast<int>(first.size())),
              first);
    EXPECT_EQ(GridText(told, 13, (81 - static_cast<int>(second.size())) / 2,
                       static_cast<int>(second.size())),
              second);
    EXPECT_EQ(told.At(12, 40).attr, PairAttr(8));
    EXPECT_EQ(told.At(11, 70).attr, 0x08);  // its shadow reaches past the warning screen
    // Everything it and the warning covered is back, the shadow column included.
    EXPECT_TRUE(grid().cells == before.cells);
    EXPECT_TRUE(tav().loop.ActivationAllowed);
    EXPECT_FALSE(tav().loop.AddFromReconciliation);
    EXPECT_EQ(ReadOnly("C:\\AUTOEXEC.BAT"), readOnly == "Y");
    EXPECT_EQ(ReadOnly("C:\\CONFIG.SYS"), readOnly == "Y");
    EXPECT_FALSE(ReadOnly("C:\\TAV\\AUTOEXEC.TMP"));
    EXPECT_FALSE(ReadOnly("C:\\TAV\\CONFIG.TMP"));
  }
}

// The first line is 15 + 20 + 30 + 13 = 78 characters long, so it runs from column 1 to 78, far
// past the window's columns 10 to 69. Restoring the window's own area would leave text on both
// sides; the rows have to be saved across the whole screen width.
TEST_F(RootReconciliationTest, ALongHomeDirectoryInTheListFullLinesLeavesNothingBehind) {
  // HomeDirectory may hold 30 characters: the lines then run past the window on both sides.
  const std::string home = "C:\\UTILITY\\BOOTVANE\\STORED\\ALL";
  ASSERT_EQ(home.size(), 30u);
  // The target directory must exist on the host's disk before the copies can be created in it.
  std::filesystem::create_directories(hostDir() + "/UTILITY/BOOTVANE/STORED/ALL");
  for (int n = 1; n <= kSlotCount; ++n)
    AddEntry(n, "Entry " + std::to_string(n), "E" + std::to_string(n));
  MakeActive(1);
  EditRootByHand("AUTOEXEC.BAT");
  Open();
  Store& store = tav().store;
  store.setup.SetHomeDirectory(home);
  // KeepRootAsTemporaryFiles reads the setup record again before it builds the paths, so a home
  // directory changed only in memory would be lost.
  WriteSetupRecord(store);
  PaintBackdrop(tav().screen);
  ShowCommandBar(tav().screen);
  const TextGrid before = grid();
  host().recordPauseScreens = true;
  Keys("3");
  store.AutoexecDiffers = true;  // as the check before a copy found it
  ShowRootWarning(tav());
  ReconcileRoot(tav(), kCopyingWord);

  ExpectCopyOf(home + "\\AUTOEXEC.TMP", "C:\\AUTOEXEC.BAT");
  ASSERT_EQ(host().pauseScreens.size(), 2u);
  const std::string first = "C:\\AUTOEXEC.BAT has been copied to " + home + "\\AUTOEXEC.TMP";
  EXPECT_EQ(GridText(host().pauseScreens[1], 12, (81 - static_cast<int>(first.size())) / 2,
                     static_cast<int>(first.size())),
            first);
  EXPECT_TRUE(grid().cells == before.cells);
}

// In each case LastSavedSlot stays 0 and ListWasFull is not set, so AddRootAsConfiguration takes
// neither branch. The root must keep its changes, as no copy of them exists anywhere else.
TEST_F(RootReconciliationTest, ChoiceThreeWithoutASaveLeavesTheChangedRootFiles) {
  struct Case {
    const char* name;
    // The leading 3 picks the menu choice. With a description, three Enters lead to the save
    // question, which is then answered with n or left with Esc; a fourth Enter there would confirm
    // the save.
    std::string keys;
  };
  const std::vector<Case> cases = {
      {"empty description", "3\r\r\r"},
      {"declined save", "3Kept\r\r\rn\r"},
      {"save left with Esc", "3Kept\r\r\r\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    PrepareOfficeAndHome();
    EditRootByHand("AUTOEXEC.BAT");
    EditRootByHand("CONFIG.SYS");
    Open();
    // Brings the recorded stamps up to date before TAV.DAT is captured, so that a difference in
    // its bytes points to a change made by the abandoned add.
    RefreshStamps(tav().store);
    const Snapshot rootAutoexec = Take("C:\\AUTOEXEC.BAT");
    const Snapshot rootConfig = Take("C:\\CONFIG.SYS");
    const std::vector<uint8_t> list = Bytes("C:\\TAV\\TAV.DAT");
    const std::set<std::string> files = HomeFiles();
    const Snapshot office = Take("C:\\TAV\\CONFIG1.A01");
    Keys(c.keys);
    ASSERT_TRUE(Reconcile());
    ExpectSame("C:\\AUTOEXEC.BAT", rootAutoexec);
    ExpectSame("C:\\CONFIG.SYS", rootConfig);
    ExpectSame("C:\\TAV\\CONFIG1.A01", office);
    EXPECT_EQ(Bytes("C:\\TAV\\TAV.DAT"), list);
    EXPECT_EQ(HomeFiles(), files);
    EXPECT_TRUE(tav().loop.ActivationAllowed);
    EXPECT_FALSE(tav().loop.AddFromReconciliation);
  }
}

// The order of steps matters most here. The new entry takes slot 1, which the setup still treats
// as active, so saving it leads to a copy into the root. If that copy ran before the append, it
// would overwrite the lines typed by hand before they had been read.
TEST_F(RootReconciliationTest, ANewEntryInTheActiveSlotTakesTheRootLinesBeforeItIsCopiedBack) {
  // Office was active in slot 1 and was deleted with its files kept; slot 2 carries the same
  // description, so the check compares the root with it. The root was changed by hand.
  AddEntry(1, "Office", "CONFIG1");
  AddEntry(2, "Office", "CONFIG2");
  MakeActive(1);
  // Clearing the description frees slot 1 while its file name and files remain, so the new entry
  // is placed there and finds them.
  slot(1).SetDescription("");
  EditRootByHand("AUTOEXEC.BAT");
  EditRootByHand("CONFIG.SYS");
  Open();
  Keys("3Root copy");
  Enter();
  Enter();
  Enter();
  Enter();
  ASSERT_TRUE(Reconcile());

  // The new entry landed in the active slot: its files hold the kept lines and then the root's,
  // and the root holds them too; the lines typed by hand were not lost.
  const std::vector<std::string> autoexec = {"REM Root copy / AUTOEXEC.BAT",
                                             "PATH C:\\DOS;C:\\CONFIG1", "ECHO ON"};
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG1.A01"), autoexec);
  EXPECT_EQ(Lines("C:\\AUTOEXEC.BAT"), autoexec);
  EXPECT_EQ(Bytes("C:\\CONFIG.SYS"), Bytes("C:\\TAV\\CONFIG1.C01"));
  // The description changes from "Office" along with the slot. The later lookup by description
  // then finds slot 1 and not the other "Office" in slot 2, whose files would otherwise go over
  // the root.
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "Root copy");
  EXPECT_EQ(tav().loop.ShownActiveDescription, "Root copy");
}

// Choice 4 and a cancel both leave the files alone and put the screen back; they differ in the
// flags. Choice 4 lets the caller continue, while a cancel blocks activation and asks for the loop
// to be entered again.
TEST_F(RootReconciliationTest, ChoiceFourCopiesNothingAndEnterOrEscCancel) {
  struct Case {
    DosKey key;
    bool activationAllowed;
    bool reenterLoop;
  };
  const std::vector<Case> cases = {
      {Ordinary('4'), true, false},
      {Ordinary(13), false, true},
      {Ordinary(27), false, true},
  };
  for (const Case& c : cases) {
    // Printed as a number, since Enter and Esc are control characters that would not be readable
    // in a failure message.
    SCOPED_TRACE(static_cast<int>(c.key.ch));
    Reset();
    PrepareOfficeAndHome();
    EditRootByHand("AUTOEXEC.BAT");
    EditRootByHand("CONFIG.SYS");
    Open();
    RefreshStamps(tav().store);
    ShowCommandBar(tav().screen);
    const TextGrid before = grid();
    const Snapshot rootAutoexec = Take("C:\\AUTOEXEC.BAT");
    const Snapshot stored = Take("C:\\TAV\\CONFIG1.A01");
    const std::vector<uint8_t> list = Bytes("C:\\TAV\\TAV.DAT");
    host().PushKey(c.key);
    ASSERT_TRUE(Reconcile("Exiting to DOS"));
    EXPECT_EQ(tav().loop.ActivationAllowed, c.activationAllowed);
    EXPECT_EQ(tav().loop.ReenterLoop, c.reenterLoop);
    ExpectSame("C:\\AUTOEXEC.BAT", rootAutoexec);
    ExpectSame("C:\\TAV\\CONFIG1.A01", stored);
    EXPECT_EQ(Bytes("C:\\TAV\\TAV.DAT"), list);
    EXPECT_TRUE(grid().cells == before.cells);
    EXPECT_TRUE(grid().cursor.Hidden());
    EXPECT_EQ(host().bells, 0);
  }
}

// None of the ignored keys may end the menu or ring the bell. The final 4 ends it without copying,
// so a file that changed would mean one of the earlier keys had been taken as a choice.
TEST_F(RootReconciliationTest, OtherKeysAreIgnoredSilentlyWhileTheClockRuns) {
  PrepareOfficeAndHome();
  EditRootByHand("AUTOEXEC.BAT");
  EditRootByHand("CONFIG.SYS");
  // Five hundredths of a second before 9:06, so a short wait is enough to move the clock to the
  // next minute.
  host().SetClock(DosDateTime{1992, 1, 3, 9, 5, 59, 95});
  Open();
  const Snapshot rootAutoexec = Take("C:\\AUTOEXEC.BAT");
  const Snapshot stored = Take("C:\\TAV\\CONFIG1.A01");
  // Digits on both sides of the accepted range and a letter. The 0 matters in particular: inside
  // ReconcileRoot a choice of 0 stands for a cancel, so the typed digit must not get through.
  Keys("59a0");
  host().PushKey(Extended(scan::kUp));
  host().PushKey(Extended(scan::kF1));
  host().PushKey(Extended(49));  // Alt-N: its scan code reads as the character 1
  host().PushKey(Ordinary(9));
  host().PushNoKey(2);  // the look before the wait, then a wait that lasts to the new minute
  Keys("4");
  ASSERT_TRUE(Reconcile());
  EXPECT_EQ(host().bells, 0);
  // Proves that the script was read to its end, so the menu went past each ignored key and did not
  // stop early.
  EXPECT_EQ(host().KeysLeft(), 0u);
  EXPECT_TRUE(tav().loop.ActivationAllowed);
  EXPECT_FALSE(tav().loop.ReenterLoop);
  ExpectSame("C:\\AUTOEXEC.BAT", rootAutoexec);
  ExpectSame("C:\\TAV\\CONFIG1.A01", stored);
  // The display shows 9:06 although the program opened at 9:05, so the clock was updated while the
  // menu waited.
  EXPECT_EQ(Text(1, 3, 10), " 01/03/92 ");
  EXPECT_EQ(Text(1, 69, 10), "  9:06 am ");
}

// Runs the whole program rather than calling the menu directly. F10 asks to leave, the changed
// root brings up the warning, and choice 3 saves the root files before the program ends normally.
TEST_F(RootReconciliationTest, LeavingTavWithAChangedRootCanKeepItAsANewEntry) {
  PrepareOfficeAndHome();
  EditRootByHand("AUTOEXEC.BAT");
  host().PushKey(Extended(scan::kF10));
  Keys("3By hand");
  Enter();
  Enter();
  Enter();
  Enter();
  Run();
  ASSERT_EQ(end(), End::Program);
  EXPECT_EQ(exitCode(), 0);
  const ConfigEntry added = SlotOnDisk(3);
  EXPECT_EQ(added.Description(), "By hand");
  EXPECT_EQ(Lines("C:\\TAV\\CONFIG3.A03"),
            (std::vector<std::string>{"REM By hand / AUTOEXEC.BAT", "ECHO ON"}));
  ExpectCopyOf("C:\\AUTOEXEC.BAT", "C:\\TAV\\CONFIG1.A01");
  // The recorded date must match the file after the root lines were appended, which needs the
  // stamps to be refreshed after that last write.
  EXPECT_EQ(added.AutoexecDate(), StampDateText(Stamp("C:\\TAV\\CONFIG3.A03")));
}

}  // namespace
}  // namespace bv
