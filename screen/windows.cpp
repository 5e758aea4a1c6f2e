/*
 * Windows are kept as a stack over the character grid, with an entry at index 0 that stands for
 * the bare screen and is not a window to remove. Opening a window stores the cursor in the entry
 * below, saves the cells about to be covered, pushes the new entry and paints it. Removing one
 * runs the same path backwards, so windows close in last-in, first-out order. A full stack, a
 * failed allocation or a removal with nothing open goes to ReportWindowError, which ends the
 * program.
 */
#include <algorithm>
#include <new>

#include "screen/screen.h"

namespace bv {

namespace {

// Counts open windows without the base entry, so the limit is reached when the stack holds 6
// entries.
constexpr int kMaxWindows = 5;

// The heap line of the report. This host cannot tell how much memory is left once an
// allocation has failed; nothing of the size asked for was free, so both figures read 0.
std::string HeapLine() { return "Mem=0/Max=0"; }

void BlankArea(Screen& s, int top, int left, int rows, int columns, int attr) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) PutCell(s, top + r, left + c, attr, ' ');
  }
}

// The double line frame in code page 437.
void DrawFrame(Screen& s, const SavedWindow& w) {
  const int bottom = w.top + w.rows - 1;
  const int right = w.left + w.columns - 1;
  // The edge loops leave out both ends, which the corner characters fill below.
  for (int c = w.left + 1; c < right; ++c) {
    PutCell(s, w.top, c, w.frameAttr, 0xCD);
    PutCell(s, bottom, c, w.frameAttr, 0xCD);
  }
  for (int r = w.top + 1; r < bottom; ++r) {
    PutCell(s, r, w.left, w.frameAttr, 0xBA);
    PutCell(s, r, right, w.frameAttr, 0xBA);
  }
  PutCell(s, w.top, w.left, w.frameAttr, 0xC9);
  PutCell(s, w.top, right, w.frameAttr, 0xBB);
  PutCell(s, bottom, w.left, w.frameAttr, 0xC8);
  PutCell(s, bottom, right, w.frameAttr, 0xBC);
}

}  // namespace

void InitWindows(Screen& s, int defaultAttr) {
  bool heapFull = false;
  try {
    s.windows.assign(1, SavedWindow{});
  } catch (const std::bad_alloc&) {
    heapFull = true;
  }
  if (heapFull) ReportWindowError(s, "Not enough Heap space!", HeapLine());
  s.windows[0].textAttr = defaultAttr;
  // A program started with a hidden cursor still gets a visible one in its windows.
  s.shapeAtInitWindows = s.startupShape.Hidden() ? s.normalShape : s.startupShape;
  BlankArea(s, 1, 1, kScreenRows, kScreenColumns, defaultAttr);
  PlaceCursor(s, 1, 1);
}

// Works out the text area that WriteWindow relies on, so an entry must be painted before it is
// written to. ReportWindowError also calls it with a box that is not on the stack.
void PaintWindow(Screen& s, SavedWindow& w) {
  if (w.frameStyle == 0) {
    w.areaTop = w.top;
    w.areaLeft = w.left;
    w.areaRows = std::max(0, w.rows);
    w.areaColumns = std::max(0, w.columns);
  } else {
    w.areaTop = w.top + 1;
    w.areaLeft = w.left + 1;
    // A frame takes one cell on each side: 6 by 20 leaves 4 by 18. The floor of 0 keeps a one-row
    // frame from giving a negative size.
    w.areaRows = std::max(0, w.rows - 2);
    w.areaColumns = std::max(0, w.columns - 2);
    if (w.rows > 0 && w.columns > 0) DrawFrame(s, w);
  }
  BlankArea(s, w.areaTop, w.areaLeft, w.areaRows, w.areaColumns, w.textAttr);
  SetCursorShape(s, s.shapeAtInitWindows);
  PlaceCursor(s, w.areaTop, w.areaLeft);
}

void OpenWindow(Screen& s, int top, int left, int rows, int columns, int textAttr, int frameAttr,
                int frameStyle, int number) {
  if (s.windows.empty()) s.windows.assign(1, SavedWindow{});
  if (static_cast<int>(s.windows.size()) - 1 >= kMaxWindows) {
    ReportWindowError(s, "Too many Windows!");
  }
  // Zero asks for centring: 6 rows on a 25-row screen give (25 - 6) / 2 + 1 = 10.
  if (top == 0) top = (kScreenRows - rows) / 2 + 1;
  if (left == 0) left = (kScreenColumns - columns) / 2 + 1;

  SavedWindow w;
  w.top = top;
  w.left = left;
  w.rows = rows;
  w.columns = columns;
  w.textAttr = textAttr;
  w.frameAttr = frameAttr;
  w.frameStyle = frameStyle;
  w.number = number;

  // Take the memory first, so that a full heap is reported before anything changes.
  bool heapFull = false;
  try {
    w.covered.reserve(static_cast<size_t>(std::max(0, rows)) *
                      static_cast<size_t>(std::max(0, columns)));
    // With room reserved for one more entry, the push_back below needs no allocation.
    s.windows.reserve(s.windows.size() + 1);
  } catch (const std::bad_alloc&) {
    heapFull = true;
  }
  if (heapFull) ReportWindowError(s, "Not enough Heap space!", HeapLine());

  SavedWindow& below = s.windows.back();
  below.cursorRow = s.grid.cursorRow;
  below.cursorColumn = s.grid.cursorColumn;
  below.cursorShape = s.grid.cursor;

  // Must come before PaintWindow, which overwrites these cells.
  SaveRegion(s, top, left, rows, columns, w.covered);
  s.windows.push_back(std::move(w));
  PaintWindow(s, s.windows.back());
}

void WriteWindow(Screen& s, int row, int column, const std::string& text) {
  const SavedWindow& w = TopWindow(s);
  WriteAt(s, w.areaTop + row - 1, w.areaLeft + column - 1, w.textAttr, text);
}

void RemoveWindow(Screen& s) {
  if (s.windows.size() <= 1) ReportWindowError(s, "No window to remove!");
  // Moved out first, because pop_back destroys the entry together with its saved cells.
  SavedWindow w = std::move(s.windows.back());
  s.windows.pop_back();
  RestoreRegion(s, w.top, w.left, w.rows, w.columns, w.covered);
  const SavedWindow& below = s.windows.back();
  SetCursorShape(s, below.cursorShape);
  PlaceCursor(s, below.cursorRow, below.cursorColumn);
}

// The reference points into the stack, so do not keep it across OpenWindow or RemoveWindow.
const SavedWindow& TopWindow(const Screen& s) {
  static const SavedWindow kBaseScreen;  // only while the stack has been emptied
  return s.windows.empty() ? kBaseScreen : s.windows.back();
}

}  // namespace bv
