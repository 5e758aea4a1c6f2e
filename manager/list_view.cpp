/*
 * Paints the list box from the state in tav.list: the packed texts, the bar's row and the selected
 * position. LoadList comes first, then the caller sets BarRow and SelectedIndex before the bar is
 * painted. A move takes the bar off its old row, scrolls or redraws the box where needed, updates
 * the two positions and paints the bar again, which also refreshes HighlightedDescription.
 */
#include "manager/list_view.h"

#include <algorithm>

#include "store/store.h"

namespace bv {

namespace {

// The list box.
constexpr int kTopRow = 9, kBottomRow = 18, kLeftColumn = 8, kRows = 10, kWidth = 45;
constexpr int kListPair = 13, kBarPair = 14;

void BlankListBox(Tav& tav) {
  Screen& s = tav.screen;
  FillRegion(s, kTopRow, kLeftColumn, kRows, kWidth, Pair(s, kListPair), ' ');
}

// Positions first to last on rows 9 onwards.
void WritePositions(Tav& tav, int first, int last) {
  Screen& s = tav.screen;
  for (int position = first; position <= last; ++position) {
    WriteAt(s, kTopRow + position - first, kLeftColumn, Pair(s, kListPair),
            tav.list.ListTexts[position]);
  }
}

void PaintBar(Tav& tav, int pair) {
  Screen& s = tav.screen;
  ListState& list = tav.list;
  FillRegion(s, list.BarRow, kLeftColumn, 1, kWidth, Pair(s, pair), ' ');
  const std::string& text = list.ListTexts[list.SelectedIndex];
  WriteAt(s, list.BarRow, kLeftColumn, kKeepAttr, text);
  list.HighlightedDescription = text.substr(0, kDescriptionCapacity);
}

}  // namespace

void LoadList(Tav& tav) {
  ListState& list = tav.list;
  list.ListEmpty = false;
  for (std::string& text : list.ListTexts) text.clear();
  list.ListCount = 0;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    // The slots are read through tav.store.entry, so a caller can't count on its earlier entry
    // being current afterwards.
    ReadSlot(tav.store, slot);
    std::string description = tav.store.entry.Description();
    // The increment comes first, so positions start at 1 and ListTexts[0] stays empty.
    if (!description.empty()) list.ListTexts[++list.ListCount] = std::move(description);
  }
  list.ListEmpty = list.ListTexts[1].empty();
}

void DrawListFromTop(Tav& tav) {
  BlankListBox(tav);
  if (tav.list.ListEmpty) {
    Screen& s = tav.screen;
    WriteAt(s, kTopRow, kLeftColumn + 1, Pair(s, kListPair), "No Configurations Defined");
    return;
  }
  WritePositions(tav, 1, std::min(tav.list.ListCount, kRows));
}

void DrawListToEnd(Tav& tav) {
  BlankListBox(tav);
  if (tav.list.ListEmpty) return;
  const int count = tav.list.ListCount;
  // With 15 entries this writes positions 6 to 15.
  WritePositions(tav, count <= kRows ? 1 : count - (kRows - 1), count);
}

void DrawListAtBar(Tav& tav) {
  ListState& list = tav.list;
  // The position on the top row: SelectedIndex 14 with the bar on row 18 gives 14 - 9 = 5.
  const int top = list.SelectedIndex - (list.BarRow - kTopRow);
  if (list.ListEmpty || top <= 1) {
    DrawListFromTop(tav);
    return;
  }
  BlankListBox(tav);
  WritePositions(tav, top, std::min(list.ListCount, top + kRows - 1));
}

void HighlightBar(Tav& tav) {
  if (tav.list.ListEmpty) return;
  PaintBar(tav, kBarPair);
}

// Has no check for an empty list: there it blanks the bar's row, notice included.
void UnhighlightBar(Tav& tav) { PaintBar(tav, kListPair); }

void MoveBarUp(Tav& tav) {
  ListState& list = tav.list;
  if (list.SelectedIndex == 1) {
    tav.host.Bell();
    return;
  }
  // Must precede the scroll, or the bar's colours would move along with the row.
  UnhighlightBar(tav);
  // At the top row the box scrolls down; the bar's redraw fills the freed row.
  if (list.BarRow == kTopRow) {
    ScrollRegionDown(tav.screen, kTopRow, kLeftColumn, kRows, kWidth, Pair(tav.screen, kListPair));
  }
  // After a scroll the bar stays on the top row and only SelectedIndex changes.
  if (list.BarRow > kTopRow) --list.BarRow;
  if (list.SelectedIndex > 1) --list.SelectedIndex;
  HighlightBar(tav);
}

void MoveBarDown(Tav& tav) {
  ListState& list = tav.list;
  if (list.SelectedIndex == list.ListCount) {
    tav.host.Bell();
    return;
  }
  UnhighlightBar(tav);
  if (list.BarRow == kBottomRow) {
    ScrollRegionUp(tav.screen, kTopRow, kLeftColumn, kRows, kWidth, Pair(tav.screen, kListPair));
  }
  if (list.BarRow < kBottomRow) ++list.BarRow;
  if (list.SelectedIndex < list.ListCount) ++list.SelectedIndex;
  HighlightBar(tav);
}

void MoveBarHome(Tav& tav) {
  ListState& list = tav.list;
  if (list.SelectedIndex == 1) {
    tav.host.Bell();
    return;
  }
  UnhighlightBar(tav);
  DrawListFromTop(tav);
  list.BarRow = kTopRow;
  list.SelectedIndex = 1;
  HighlightBar(tav);
}

void MoveBarEnd(Tav& tav) {
  ListState& list = tav.list;
  if (list.SelectedIndex == list.ListCount) {
    tav.host.Bell();
    return;
  }
  UnhighlightBar(tav);
  DrawListToEnd(tav);
  // Matches the rows DrawListToEnd fills: 5 entries put the bar on row 13, ten or more on row 18.
  list.BarRow = list.ListCount >= kRows ? kBottomRow : list.ListCount + (kTopRow - 1);
  list.SelectedIndex = list.ListCount;
  HighlightBar(tav);
}

}  // namespace bv
