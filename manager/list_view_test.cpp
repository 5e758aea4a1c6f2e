#include "manager/list_view.h"

#include <gtest/gtest.h>

#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

using ListViewTest = TavMachine;

std::string Name(int n) { return "Entry " + std::to_string(n); }

class ListView : public TavMachine {
 protected:
  // n entries in slots 1 to n, then OpenAndDraw.
  void OpenWith(int n) {
    for (int i = 1; i <= n; ++i) AddEntry(i, Name(i), "E" + std::to_string(i));
    OpenAndDraw();
  }
  // The list loaded and drawn from the top with the bar on the first entry, as the main
  // screen starts.
  void OpenAndDraw() {
    Open();
    LoadList(tav());
    tav().list.BarRow = 9;
    tav().list.SelectedIndex = 1;
    DrawListFromTop(tav());
    HighlightBar(tav());
  }

  // The 45 cells of a list row, blanks cut.
  std::string ListRow(int row) {
    std::string text = Text(row, 8, 45);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // Rows 9 to 18 show positions first, first + 1, ... (empty rows after the last entry), and
  // the bar stands on barRow alone.
  void ExpectShown(int first, int barRow) {
    const ListState& list = tav().list;
    for (int row = 9; row <= 18; ++row) {
      const int position = first + row - 9;
      const std::string expected = position <= list.ListCount ? Name(position) : "";
      EXPECT_EQ(ListRow(row), expected) << "row " << row;
      EXPECT_EQ(AttrAt(row, 8), PairAttr(row == barRow ? 14 : 13)) << "row " << row;
      EXPECT_EQ(AttrAt(row, 52), PairAttr(row == barRow ? 14 : 13)) << "row " << row;
    }
    EXPECT_EQ(list.BarRow, barRow);
    EXPECT_EQ(list.SelectedIndex, first + barRow - 9);
    EXPECT_EQ(list.HighlightedDescription, Name(list.SelectedIndex));
  }
};

TEST_F(ListView, ElevenDownsThroughTwelveEntriesScrollTwice) {
  OpenWith(12);
  const Cell under = grid().At(19, 8);
  for (int i = 0; i < 9; ++i) MoveBarDown(tav());
  ExpectShown(1, 18);  // no scroll yet
  MoveBarDown(tav());
  ExpectShown(2, 18);
  MoveBarDown(tav());
  ExpectShown(3, 18);
  EXPECT_EQ(host().bells, 0);
  EXPECT_EQ(grid().At(19, 8), under);  // the row under the box is not scrolled into
}

TEST_F(ListView, UpAtTheTopRowScrollsBack) {
  OpenWith(12);
  for (int i = 0; i < 11; ++i) MoveBarDown(tav());
  for (int i = 0; i < 9; ++i) MoveBarUp(tav());
  ExpectShown(3, 9);
  MoveBarUp(tav());
  ExpectShown(2, 9);
  MoveBarUp(tav());
  ExpectShown(1, 9);
}

TEST_F(ListView, MovesPastEitherEndBeepAndChangeNothing) {
  struct Case {
    int entries;
    bool toEnd;  // start at the last entry, then press Down; else Up at the first
  };
  for (const Case& c :
       std::vector<Case>{{3, false}, {3, true}, {12, true}, {1, false}, {1, true}}) {
    Reset();
    OpenWith(c.entries);
    if (c.toEnd) MoveBarEnd(tav());
    const TextGrid before = grid();
    const int bellsBefore = host().bells;
    if (c.toEnd) {
      MoveBarDown(tav());
      MoveBarEnd(tav());
    } else {
      MoveBarUp(tav());
      MoveBarHome(tav());
    }
    EXPECT_EQ(host().bells, bellsBefore + 2) << c.entries;
    EXPECT_TRUE(grid().cells == before.cells) << c.entries;
  }
}

TEST_F(ListView, EndPutsTheBarOnTheLastEntry) {
  struct Case {
    int entries, firstShown, barRow;
  };
  for (const Case& c : std::vector<Case>{{5, 1, 13}, {10, 1, 18}, {11, 2, 18}, {15, 6, 18}}) {
    Reset();
    OpenWith(c.entries);
    MoveBarEnd(tav());
    ExpectShown(c.firstShown, c.barRow);
  }
}

TEST_F(ListView, HomeFromPositionFourteenRedrawsTheTop) {
  OpenWith(15);
  for (int i = 0; i < 13; ++i) MoveBarDown(tav());
  ExpectShown(5, 18);
  MoveBarHome(tav());
  ExpectShown(1, 9);
}

TEST_F(ListView, UsedSlotsShowInSlotOrderPacked) {
  AddEntry(2, "Two", "TWO");
  AddEntry(5, "Five", "FIVE");
  AddEntry(9, "Nine", "NINE");
  Open();
  LoadList(tav());
  DrawListFromTop(tav());
  EXPECT_EQ(tav().list.ListCount, 3);
  EXPECT_FALSE(tav().list.ListEmpty);
  EXPECT_EQ(ListRow(9), "Two");
  EXPECT_EQ(ListRow(10), "Five");
  EXPECT_EQ(ListRow(11), "Nine");
  EXPECT_EQ(ListRow(12), "");
  EXPECT_EQ(tav().list.ListTexts[4], "");
}

TEST_F(ListView, EmptyListShowsTheNoticeAndNoBar) {
  OpenAndDraw();
  EXPECT_TRUE(tav().list.ListEmpty);
  EXPECT_EQ(tav().list.ListCount, 0);
  EXPECT_EQ(Text(9, 8, 26), " No Configurations Defined");
  EXPECT_EQ(AttrAt(9, 9), PairAttr(13));
  EXPECT_EQ(AttrAt(9, 40), PairAttr(13));
  // Removing the bar from an empty list blanks its row and names nothing.
  tav().list.HighlightedDescription = "stale";
  UnhighlightBar(tav());
  EXPECT_EQ(ListRow(9), "");
  EXPECT_EQ(tav().list.HighlightedDescription, "");
  DrawListToEnd(tav());
  EXPECT_EQ(ListRow(9), "");
}

// A reload sees the file as it is now: an entry added or removed behind the list's back.
TEST_F(ListView, LoadListRereadsTheFile) {
  OpenWith(3);
  ConfigEntry second = SlotOnDisk(2);
  second.SetDescription("");
  ASSERT_EQ(disk().WriteRecord("C:\\TAV\\TAV.DAT", kConfigEntrySize, 1, second.bytes.data()), 0);
  LoadList(tav());
  EXPECT_EQ(tav().list.ListCount, 2);
  EXPECT_EQ(tav().list.ListTexts[2], Name(3));
  EXPECT_EQ(tav().list.ListTexts[3], "");
}

TEST_F(ListView, BarShowsTheFullWidthOfALongDescription) {
  const std::string longText(45, 'W');
  AddEntry(1, longText, "LONG");
  OpenAndDraw();
  EXPECT_EQ(Text(9, 8, 45), longText);
  EXPECT_EQ(grid().At(9, 53).ch, ' ');  // nothing runs past the box (no frame drawn here)
  EXPECT_EQ(tav().list.HighlightedDescription, longText);
}

// Two entries with the same description: both are listed, and the second one leads to the
// lower slot, so copying it copies the first one's files.
TEST_F(ListViewTest, EqualDescriptionsLeadToTheLowerSlot) {
  AddEntry(1, "Other", "OTHER");
  AddEntry(3, "Same", "LOWER");
  AddEntry(6, "Same", "UPPER");
  MakeActive(1);
  host().PushKey(Extended(scan::kDown));
  host().PushKey(Extended(scan::kDown));
  host().PushKey(Extended(scan::kF8));
  Run();
  ASSERT_EQ(end(), End::KeysRanOut);
  EXPECT_EQ(Text(10, 8, 4), "Same");
  EXPECT_EQ(Text(11, 8, 4), "Same");
  EXPECT_EQ(tav().list.SelectedIndex, 3);
  EXPECT_EQ(Bytes("C:\\AUTOEXEC.BAT"), Bytes("C:\\TAV\\LOWER.A03"));
  EXPECT_EQ(SetupOnDisk().ActiveAutoexecExt(), "A03");
}

}  // namespace
}  // namespace bv
