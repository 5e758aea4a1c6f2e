/*
 * Paints the exit screen in layers, later writes covering earlier ones.
 */
#include "manager/exit_screen.h"

#include "program/product.h"
#include "screen/screen.h"

namespace bv {

// Row 1 is filled before the banner because kKeepAttr leaves the banner in that fill's colours.
void DrawExitScreen(Tav& tav) {
  Screen& s = tav.screen;
  FillRegion(s, 1, 1, kScreenRows, kScreenColumns, Pair(s, 21), ' ');
  FillRegion(s, 1, 1, 1, kScreenColumns, Pair(s, 0), ' ');
  WriteCentred(s, 1, 1, kScreenColumns, kKeepAttr, kProductBanner);
  SetCursorShape(s, s.startupShape);
  PlaceCursor(s, 4, 1);
}

}  // namespace bv
