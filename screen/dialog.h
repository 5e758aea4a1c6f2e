// The pattern every dialog is drawn in: the rectangle it covers (shadow included) is saved,
// the shadow dropped, the body filled, the title row filled and the title centred over the
// whole rectangle, with the window mark where the dialog has one; closing puts the saved
// cells back.
#pragma once

#include <string>

#include "screen/screen.h"

namespace bv {

struct DialogFrame {
  int row, column, height, width;  // the rectangle, shadow included
  RegionBuffer covered;
  int Right() const { return column + width - 1; }
};

// Body in colour pair bodyPair (8 for nearly every dialog), title row in colour pair 9; an
// empty title leaves the title row blank.
void OpenDialog(Screen& s, DialogFrame& d, const std::string& title, bool mark, int bodyPair = 8);
void CloseDialog(Screen& s, const DialogFrame& d);

}  // namespace bv
