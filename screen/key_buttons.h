// Drawing key button records: as a dialog button with its half-block shadow, flat in the
// record's own colours, and the command bar along the bottom of TAV's main screen, normal or
// dimmed behind an open dialog. Drawing a button reads no keys.
#pragma once

#include "screen/key_labels.h"
#include "screen/screen.h"

namespace bv {

// A dialog button: a face of width + 1 cells in colour pairs 10 (key) and 11 (label), whatever
// the record's colours; shadow characters 220 right of it and 223 on the row below, shifted
// one column right, in the fixed attribute 70h.
void ShowKeyButton(Screen& s, const KeyLabel& record);

// Flat: a face of width cells in the record's key and label colour pairs, no shadow.
void ShowKeyPlain(Screen& s, const KeyLabel& record);

// TAV's command bar (records 23, 24, 25, 26, 30, 31, 32): faces of width cells on row 24 in
// the records' colours, shadows in colour pair 20.
void ShowCommandBar(Screen& s);

// The same seven buttons with colour pair 17 for key and label; texts and places unchanged.
void DimCommandBar(Screen& s);

}  // namespace bv
