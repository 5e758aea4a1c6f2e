#include "manager/delete_entry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

constexpr DosKey kEnterKey = Ordinary(13);
constexpr DosKey kEscKey = Ordinary(27);
constexpr DosKey kDownKey = Extended(scan::kDown);
constexpr DosKey kF3Key = Extended(scan::kF3);

class DeleteEntryTest : public TavMachine {
 protected:
  // Three configurations, the first one active; the bar on the second.
  void ThreeEntriesOnSecond() {
    AddEntry(1, "First", "FIRST");
    AddEntry(2, "Second", "SECOND", "", StoredDay(10));
    AddEntry(3, "Third", "THIRD", "", StoredDay(20));
    MakeActive(1);
    host().PushKey(kDownKey);
  }

  std::vector<uint8_t> ListFile() { return Bytes("C:\\TAV\\TAV.DAT"); }

  // The setup record as the start of a run leaves it: the start counted, the home directory
  // recorded.
  SetupRecord SetupAfterStart() {
    SetupRecord r = setup();
    r.SetRunCount(r.RunCount() + 1);
    r.SetHomeDirectory("C:\\TAV");
    return r;
  }

  // The main screen with the bar on the second entry, as it stands before F3.
  TextGrid ScreenBeforeDelete() {
    ThreeEntriesOnSecond();
    Run();
    EXPECT_EQ(end(), End::KeysRanOut);
    const TextGrid before = grid();
    TearDown();
    SetUp();
    return before;
  }
};

TEST_F(DeleteEntryTest, NoOrEscAtTheFirstQuestionChangesNothing) {
  const TextGrid before = ScreenBeforeDelete();
  for (const DosKey& answer : {Ordinary('N'), Ordinary('n'), kEscKey}) {
    SCOPED_TRACE(testing::Message() << "key " << int(answer.ch));
    TearDown();
    SetUp();
    ThreeEntriesOnSecond();
    WriteStore();
    const std::vector<uint8_t> list = ListFile();
    const std::set<std::string> files = HomeFiles();
    host().PushKey(kF3Key);
    host().PushKey(answer);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(ListFile(), list);
    EXPECT_EQ(SetupOnDisk().bytes, SetupAfterStart().bytes);
    EXPECT_EQ(HomeFiles(), files);
    EXPECT_EQ(host().bells, 0);
    // The bar is back on the same entry and the screen as it was.
    EXPECT_EQ(tav().list.SelectedIndex, 2);
    EXPECT_EQ(tav().list.HighlightedDescription, "Second");
    ExpectScreenIs(before);
  }
}

TEST_F(DeleteEntryTest, TheQuestionsStandInTheirDialogs) {
  ThreeEntriesOnSecond();
  host().PushKey(kF3Key);
  Run();  // the first question waits
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Text(9, 29, 22), "Delete A Configuration");
  EXPECT_EQ(AttrAt(9, 13), PairAttr(9));
  EXPECT_EQ(Text(11, 27, 25), "Configuration Description");
  EXPECT_EQ(AttrAt(11, 27), PairAttr(3));
  EXPECT_EQ(Text(12, 36, 8), " Second ");
  EXPECT_EQ(AttrAt(12, 36), PairAttr(7));
  EXPECT_EQ(Text(14, 24, 31), "Delete this Description [Y/N]: ");
  EXPECT_EQ(AttrAt(14, 24), PairAttr(8));
  EXPECT_EQ(Text(16, 20, 4), " Yes");
  EXPECT_EQ(Text(16, 55, 3), " No");
  EXPECT_EQ(grid().cursorRow, 14);
  EXPECT_EQ(grid().cursorColumn, 55);
  EXPECT_FALSE(grid().cursor.Hidden());
  // The command bar is dimmed behind the dialog.
  EXPECT_EQ(AttrAt(24, 4), PairColours(tav().screen, 17));

  Reset();
  ThreeEntriesOnSecond();
  host().PushKey(kF3Key);
  host().PushKey(Ordinary('y'));
  Run();  // the second question waits over the first
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Text(9, 32, 16), "Delete DOS Files");
  EXPECT_EQ(AttrAt(9, 32), PairAttr(9));
  EXPECT_EQ(Text(11, 29, 22), "Configuration FileName");
  EXPECT_EQ(AttrAt(11, 29), PairAttr(3));
  EXPECT_EQ(Text(12, 36, 8), " SECOND ");
  EXPECT_EQ(Text(14, 20, 40), "Delete Autoexec.Bat & Config.Sys [Y/N]: ");
  EXPECT_EQ(grid().cursorRow, 14);
  EXPECT_EQ(grid().cursorColumn, 60);
}

TEST_F(DeleteEntryTest, YesThenNoFreesTheSlotAndKeepsTheStoredFiles) {
  ThreeEntriesOnSecond();
  host().PushKey(kF3Key);
  host().PushKeys("yn");
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);

  // Only the length byte of the description changed.
  std::array<uint8_t, kConfigEntrySize> freed = slot(2).bytes;
  freed[0] = 0;
  EXPECT_EQ(SlotOnDisk(2).bytes, freed);
  EXPECT_EQ(SlotOnDisk(1).bytes, slot(1).bytes);
  EXPECT_EQ(SlotOnDisk(3).bytes, slot(3).bytes);
  EXPECT_EQ(SetupOnDisk().bytes, SetupAfterStart().bytes);
  EXPECT_TRUE(HomeFiles().count("SECOND.A02"));
  EXPECT_TRUE(HomeFiles().count("SECOND.C02"));

  // The list shrank and the bar went to the first entry.
  EXPECT_EQ(tav().list.ListCount, 2);
  EXPECT_EQ(tav().list.SelectedIndex, 1);
  EXPECT_EQ(tav().list.BarRow, 9);
  EXPECT_EQ(tav().list.HighlightedDescription, "First");
  EXPECT_EQ(Row(9).substr(7, 5), "First");
  EXPECT_EQ(Row(10).substr(7, 5), "Third");
  EXPECT_EQ(Text(11, 8, 45), std::string(45, ' '));
  EXPECT_EQ(AttrAt(9, 8), PairAttr(14));
  EXPECT_EQ(AttrAt(10, 8), PairAttr(13));
  EXPECT_TRUE(grid().cursor.Hidden());
  EXPECT_EQ(AttrAt(24, 4), PairColours(tav().screen, 5));  // the command bar in its colours
}

TEST_F(DeleteEntryTest, YesThenYesRemovesBothStoredFiles) {
  for (const std::string answers : {"yy", "YY"}) {
    SCOPED_TRACE(answers);
    Reset();
    ThreeEntriesOnSecond();
    host().PushKey(kF3Key);
    host().PushKeys(answers);
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_TRUE(SlotOnDisk(2).Free());
    EXPECT_EQ(HomeFiles(), (std::set<std::string>{"TAV.CFG", "TAV.DAT", "FIRST.A01", "FIRST.C01",
                                                  "THIRD.A03", "THIRD.C03"}));
    EXPECT_EQ(host().bells, 0);
  }
}

// A stored file the user removed by hand counts as deleted; the other one still goes.
TEST_F(DeleteEntryTest, AStoredFileAlreadyGoneIsNoError) {
  for (const char* gone : {"SECOND.A02", "SECOND.C02"}) {
    SCOPED_TRACE(gone);
    Reset();
    ThreeEntriesOnSecond();
    ASSERT_EQ(disk().Delete(std::string("C:\\TAV\\") + gone), 0);
    host().PushKey(kF3Key);
    host().PushKeys("yy");
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_FALSE(HomeFiles().count("SECOND.A02"));
    EXPECT_FALSE(HomeFiles().count("SECOND.C02"));
    EXPECT_EQ(tav().list.ListCount, 2);
  }
}

// A stored file that cannot be deleted is a run-time error, after the slot was freed.
TEST_F(DeleteEntryTest, AReadOnlyStoredFileEndsInTheRuntimeError) {
  ThreeEntriesOnSecond();
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\TAV\\SECOND.C02"), 0);
  host().PushKey(kF3Key);
  host().PushKeys("yy");
  Run();
  ASSERT_EQ(end(), End::RuntimeError);
  EXPECT_EQ(exitCode(), 5);
  EXPECT_TRUE(SlotOnDisk(2).Free());
  EXPECT_FALSE(HomeFiles().count("SECOND.A02"));
  EXPECT_TRUE(HomeFiles().count("SECOND.C02"));
}

TEST_F(DeleteEntryTest, DeletingTheOnlyEntryLeavesNoConfigurationsDefined) {
  AddEntry(1, "Only", "ONLY");
  MakeActive(1);
  host().PushKey(kF3Key);
  host().PushKeys("yy");
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_TRUE(tav().list.ListEmpty);
  EXPECT_EQ(Text(9, 9, 25), "No Configurations Defined");
  EXPECT_EQ(AttrAt(9, 8), PairAttr(13));
  // The deleted entry was the active one: the setup record and the "Active:" line keep it.
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "Only");
  EXPECT_EQ(SetupOnDisk().ActiveAutoexecExt(), "A01");
  EXPECT_EQ(Text(3, 32, 14), "Active:  Only ");
  EXPECT_EQ(Text(4, 32, 14), "Copied:  Only ");
}

// While a question waits, Enter and other keys do nothing and make no sound, and the clock
// runs on.
TEST_F(DeleteEntryTest, OtherKeysAreIgnoredWhileTheClockRuns) {
  ThreeEntriesOnSecond();
  host().SetClock(DosDateTime{1992, 1, 3, 12, 59, 30, 0});
  host().PushKey(kF3Key);
  for (const DosKey& key : {kEnterKey, Ordinary('x'), Extended(scan::kF1), Ordinary(' ')}) {
    host().PushKey(key);
  }
  host().PushNoKey(2);  // the look before the wait, then a wait that lasts to the new minute
  host().PushKey(Ordinary('y'));
  host().PushKey(kEnterKey);
  host().PushKey(Ordinary('q'));
  Run();  // the second question still waits
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(host().bells, 0);
  EXPECT_EQ(Text(1, 69, 10), " 1:00 pm  ");
  EXPECT_TRUE(SlotOnDisk(2).Free());
  EXPECT_EQ(Text(14, 20, 40), "Delete Autoexec.Bat & Config.Sys [Y/N]: ");
}

TEST_F(DeleteEntryTest, APasswordIsAskedFirst) {
  struct Case {
    std::string typed;
    bool deleted;
    int bells;
  };
  const std::vector<Case> cases = {
      {"Blue\r", true, 0},
      {"blue\r", false, 1},  // the comparison is exact
      {"Blue\x1b", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Reset();
    ThreeEntriesOnSecond();
    slot(2).SetPassword("Blue");
    WriteStore();
    const std::vector<uint8_t> list = ListFile();
    host().PushKey(kF3Key);
    host().PushKeys(c.typed);
    if (c.deleted) host().PushKeys("yn");
    Run();
    ASSERT_EQ(end(), End::KeysRanOut);
    EXPECT_EQ(SlotOnDisk(2).Free(), c.deleted);
    if (!c.deleted) {
      EXPECT_EQ(ListFile(), list);
      EXPECT_EQ(tav().list.HighlightedDescription, "Second");
      EXPECT_EQ(Text(10, 8, 6), "Second");
    }
    EXPECT_EQ(host().bells, c.bells);
  }
}

}  // namespace
}  // namespace bv
