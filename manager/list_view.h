// The configuration list of the main screen: the descriptions of the used slots in slot
// order, shown ten at a time in the list box (rows 9 to 18, columns 8 to 52), with a bar on
// the highlighted one. The position shown on row r is SelectedIndex - (BarRow - r).
#pragma once

#include "activate/tav.h"

namespace bv {

// Rereads the descriptions of slots 1 to 20 into ListTexts (packed, in slot order) and sets
// ListCount and ListEmpty. BarRow and SelectedIndex are left to the caller.
void LoadList(Tav& tav);

// The list box blanked, then positions 1 to 10 ("No Configurations Defined" when empty).
void DrawListFromTop(Tav& tav);
// The list box blanked, then the last ten positions (all of them when there are ten or less).
void DrawListToEnd(Tav& tav);
// The list box blanked, then the ten positions that belong around the bar as BarRow and
// SelectedIndex place it; the same as DrawListFromTop when the bar's row shows its position
// counted from the top. Used when the frame is drawn again over a list that may be scrolled.
void DrawListAtBar(Tav& tav);

// The bar on row BarRow with the text at SelectedIndex (nothing on an empty list), and the
// same row in the list's colours; both set HighlightedDescription.
void HighlightBar(Tav& tav);
void UnhighlightBar(Tav& tav);

// Up, Down, Home and End; a move past either end beeps and changes nothing. The command loop
// calls them only when the list is not empty.
void MoveBarUp(Tav& tav);
void MoveBarDown(Tav& tav);
void MoveBarHome(Tav& tav);
void MoveBarEnd(Tav& tav);

}  // namespace bv
