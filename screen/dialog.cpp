/*
 * Draws a dialog in layers over a saved rectangle, whose old cells stay in the caller's
 * DialogFrame until CloseDialog.
 */
#include "screen/dialog.h"

namespace bv {

namespace {
constexpr int kTitlePair = 9;
}

void OpenDialog(Screen& s, DialogFrame& d, const std::string& title, bool mark, int bodyPair) {
  // Saving comes first, or closing would bring back parts of the dialog.
  SaveRegion(s, d.row, d.column, d.height, d.width, d.covered);
  DropShadow(s, d.row, d.column, d.height, d.width);
  // One row and column short, so the shadow stays visible.
  FillRegion(s, d.row, d.column, d.height - 1, d.width - 1, Pair(s, bodyPair), ' ');
  FillRegion(s, d.row, d.column, 1, d.width - 1, Pair(s, kTitlePair), ' ');
  if (!title.empty()) WriteCentred(s, d.row, d.column, d.Right(), Pair(s, kTitlePair), title);
  if (mark) MarkWindow(s, d.row, d.column + 1);
}

void CloseDialog(Screen& s, const DialogFrame& d) {
  RestoreRegion(s, d.row, d.column, d.height, d.width, d.covered);
}

}  // namespace bv
