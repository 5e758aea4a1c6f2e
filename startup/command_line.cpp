#include "host/program_end.h"
#include "screen/screen.h"
#include "startup/handovers.h"
#include "startup/product.h"
#include "startup/startup.h"

namespace bv {

void HandleCommandLine(Tav& tav) {
  if (CommandTail(tav).empty()) return;
  tav.RunInteractive = false;

  Screen& s = tav.screen;
  RegionBuffer saved;
  SaveRegion(s, 1, 1, kScreenRows, kScreenColumns, saved);
  FillRegion(s, 1, 1, kScreenRows, kScreenColumns, Pair(s, 21), ' ');
  SetCursorVisibility(s, s.startupShape.Value());
  FillRegion(s, 1, 1, 1, kScreenColumns, Pair(s, 0), ' ');
  WriteCentred(s, 1, 1, kScreenColumns, kKeepAttr, kProductBanner);

  // The count-down and the activation by name come with their own part of TAV; until then
  // every request is refused.
  s.host.Bell();
  WriteAt(s, 3, 1, Pair(s, 21), "Invalid Parameters. Cannot execute desired command.");
  PlaceCursor(s, 5, 1);
  EndProgram(0);
}

}  // namespace bv
