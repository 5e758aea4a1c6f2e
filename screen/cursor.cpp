#include "screen/screen.h"

namespace bv {

void PlaceCursor(Screen& s, int row, int column) {
  s.grid.cursorRow = row;
  s.grid.cursorColumn = column;
}

void CursorToWritePosition(Screen& s) { PlaceCursor(s, s.writeRow, s.writeColumn); }

void SetCursorShape(Screen& s, CursorShape shape) { s.grid.cursor = shape; }

// Bits 5 and 6 of the start line are the visibility bits; they come from bits 13 and 14 of
// the value, so the scan lines survive hiding and showing.
void SetCursorVisibility(Screen& s, uint16_t value) {
  CursorShape shape = s.grid.cursor;
  shape.start = static_cast<uint8_t>((shape.start & ~0x60) | ((value >> 8) & 0x60));
  SetCursorShape(s, shape);
}

void ShowCursor(Screen& s) { SetCursorVisibility(s, 0); }

void HideCursor(Screen& s) { SetCursorVisibility(s, 0x2000); }

void SetCursorType(Screen& s, int kind) {
  switch (kind) {
    case 1:
      SetCursorShape(s, CursorShape{0x20, 0});
      break;
    case 2:
      SetCursorShape(s, s.monochromeAdapter ? CursorShape{0, 13} : CursorShape{0, 7});
      break;
    case 3:
      // The underline of this call sits on lines 12-13 in mode 7, one lower than the normal
      // shape of the library start.
      SetCursorShape(s, s.monochromeAdapter ? CursorShape{12, 13} : CursorShape{6, 7});
      break;
    default:
      break;
  }
}

}  // namespace bv
