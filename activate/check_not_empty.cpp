#include "activate/check_not_empty.h"

#include <cstdint>

#include "host/process/program_end.h"
#include "screen/dialog.h"

namespace bv {

bool CheckNotEmpty(Tav& tav, const std::string& path) {
  uint32_t size = 0;
  Check(tav.host.Disk().FileSize(path, &size));
  if (size != 0) return false;

  Screen& s = tav.screen;
  HideCursor(s);
  // The body of this warning is a panel (colour pair 3), not a grey dialog.
  DialogFrame d{11, 19, 5, 43, {}};
  OpenDialog(s, d, "WARNING - Invalid File Size", false, 3);
  WriteCentred(s, 13, 19, 61, kKeepAttr, "Selected Configuration Must Be Edited.");
  tav.host.Bell();
  tav.host.Pause(2000);
  CloseDialog(s, d);
  return true;
}

}  // namespace bv
