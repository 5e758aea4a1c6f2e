#include <algorithm>

#include "host/process/program_end.h"
#include "screen/screen.h"

namespace bv {

void ReportWindowError(Screen& s, const std::string& message, const std::string& heapLine) {
  // The open windows are forgotten, not restored; erasing keeps the base level without
  // asking the heap for anything.
  s.windows.erase(s.windows.begin() + std::min<size_t>(1, s.windows.size()), s.windows.end());

  // A box of its own that saves nothing beneath it.
  SavedWindow box;
  box.rows = 5;
  box.columns = 42;
  box.top = (kScreenRows - box.rows) / 2 + 1;
  box.left = (kScreenColumns - box.columns) / 2 + 1;
  box.textAttr = 0x70;
  box.frameAttr = 0xF0;
  box.frameStyle = 3;
  PaintWindow(s, box);

  const int left = box.areaLeft;
  const int right = box.areaLeft + box.areaColumns - 1;
  WriteCentred(s, box.areaTop, left, right, box.textAttr, message);
  if (!heapLine.empty()) WriteCentred(s, box.areaTop + 1, left, right, box.textAttr, heapLine);
  WriteCentred(s, box.areaTop + 2, left, right, box.textAttr, "Program halted.");

  SetCursorShape(s, s.startupShape);
  s.host.ShowScreen();
  EndProgram(0);
}

}  // namespace bv
