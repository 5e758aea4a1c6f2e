#include "screen/screen.h"

#include "screen/field_editor.h"

namespace bv {

namespace {

// The shape a window hands to the program it opens for: the one the user had at start,
// unless that one was hidden.
CursorShape WindowShape(const Screen& s) {
  return s.startupShape.Hidden() ? s.normalShape : s.startupShape;
}

}  // namespace

void StartScreenLibrary(Screen& s) {
  s.monochromeAdapter = !s.host.ColourDisplay();
  s.normalShape = s.monochromeAdapter ? CursorShape{11, 12} : CursorShape{6, 7};
  s.blockShape = s.monochromeAdapter ? CursorShape{0, 13} : CursorShape{0, 7};

  CursorShape shape = s.host.StartupCursorShape();
  // A monochrome adapter draws its cell on 14 lines: a shape ending above line 12 was set
  // for a colour card and is replaced by the monochrome underline.
  if (s.monochromeAdapter && shape.end < 12) shape = CursorShape{11, 12};
  s.startupShape = shape;

  SetCursorShape(s, s.startupShape);
  if (s.startupShape.Value() > s.normalShape.Value()) SetCursorShape(s, s.normalShape);

  // The base level exists from the start, so that a program that never runs InitWindows
  // (INSTALL) still has a console area.
  s.windows.assign(1, SavedWindow{});
  s.shapeAtInitWindows = WindowShape(s);

  SetFieldColours(s, 0x70, 0x07, ' ', true);
  s.CommandCode = 0;
}

void StartScreen(Screen& s) {
  if (s.host.ColourDisplay()) {
    s.MonochromeScreen = false;
    SetFieldColours(s, 0x5E, 0x1B, ' ', true);
  } else {
    s.colours = kMonochromeTable;
    s.MonochromeScreen = true;
    SetFieldColours(s, 0x0F, 0x70, ' ', true);
  }
  InitWindows(s, 7);
  FillRegion(s, 1, 1, kScreenRows, kScreenColumns, Pair(s, 21), ' ');
}

void PaintBackdrop(Screen& s) { FillRegion(s, 1, 1, kScreenRows, kScreenColumns, Pair(s, 0), 176); }

}  // namespace bv
