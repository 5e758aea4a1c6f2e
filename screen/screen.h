// The text screen of both programs: the cell grid with its drawing operations, the cursor,
// the colour table with its monochrome replacement, and the window stack. All coordinates
// are 1-based, row before column (but for WriteAtColours). An attribute of -1 keeps the
// attributes already on screen and replaces the characters only. Nothing is clipped: a text
// that runs past column 80 goes on at the start of the next row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/terminal/text_grid.h"

namespace bv {

constexpr int kKeepAttr = -1;
constexpr int kColourPairs = 22;

// One saved rectangle: its cells row by row.
using RegionBuffer = std::vector<Cell>;

struct ColourPair {
  uint8_t foreground;
  uint8_t background;  // already times 16, but for the fg/bg pairs 4, 5, 6, 17, 20
};

struct SavedWindow {
  int top = 1, left = 1, rows = kScreenRows, columns = kScreenColumns;
  int textAttr = 7;
  int frameAttr = 7, frameStyle = 0, number = 0;
  // Text area (console area) of this level.
  int areaTop = 1, areaLeft = 1, areaRows = kScreenRows, areaColumns = kScreenColumns;
  int cursorRow = 1, cursorColumn = 1;  // remembered when the window above was opened
  CursorShape cursorShape;
  RegionBuffer covered;
};

// A field of the field editor.
struct EditField {
  int column = 1, row = 1, width = 1, kind = 2;
  std::string* text = nullptr;  // the caller's variable
  char mode = 'U';
  bool masked = false;
};

struct FieldSettings {
  uint8_t editingAttr = 0x70;
  uint8_t normalAttr = 0x07;
  uint8_t fill = ' ';
  bool escEnds = true;
  std::vector<EditField> fields;
};

// The tables as stored.
extern const std::array<ColourPair, kColourPairs> kColourTable;
extern const std::array<ColourPair, kColourPairs> kMonochromeTable;

// The state of the screen library, one per program.
struct Screen {
  explicit Screen(Host& h) : host(h) { host.AttachGrid(&grid); }
  // The host keeps the last screen: it is shown after the program has ended.
  ~Screen() { host.DetachGrid(&grid); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Host& host;
  TextGrid grid;
  int writeRow = 1, writeColumn = 1;  // current write position
  std::array<ColourPair, kColourPairs> colours = kColourTable;
  bool MonochromeScreen = false;
  bool monochromeAdapter = false;  // display fact: no colour 80 x 25 (the mode 7 shapes)
  CursorShape startupShape, normalShape{6, 7}, blockShape{0, 7};
  CursorShape shapeAtInitWindows;
  std::vector<SavedWindow> windows{SavedWindow{}};  // [0] is the base screen
  FieldSettings fieldSettings;
  int CommandCode = 0;  // the last translated key of TAV (ReadCommand)
};

// Colour pair k as a cell attribute (foreground byte + background byte).
int Pair(const Screen& s, int k);
// Attribute of the fg/bg pairs: foreground + 16 x background.
int PairColours(const Screen& s, int k);

// Library start: display facts, cursor shapes, field editor defaults, CommandCode 0.
void StartScreenLibrary(Screen& s);
// TAV: colour or monochrome table, field colours, InitWindows(7), screen cleared to pair 21.
void StartScreen(Screen& s);
// TAV: the backdrop, character 176 in colour pair 0 over the whole screen.
void PaintBackdrop(Screen& s);

// Drawing.
void WriteAt(Screen& s, int row, int column, int attr, const std::string& text);
void WriteCentred(Screen& s, int row, int left, int right, int attr, const std::string& text);
void WriteNext(Screen& s, int attr, const std::string& text);
void WriteAtColours(Screen& s, int column, int row, const std::string& text, int foreground,
                    int background);
void FillRegion(Screen& s, int row, int column, int rows, int columns, int attr, uint8_t ch);
void SaveRegion(const Screen& s, int row, int column, int rows, int columns, RegionBuffer& buffer);
void RestoreRegion(Screen& s, int row, int column, int rows, int columns,
                   const RegionBuffer& buffer);
void DropShadow(Screen& s, int row, int column, int rows, int columns);
void MarkWindow(Screen& s, int row, int column);
void ScrollRegionUp(Screen& s, int row, int column, int rows, int columns, int attr);
void ScrollRegionDown(Screen& s, int row, int column, int rows, int columns, int attr);
int WriteRow(const Screen& s);
int WriteColumn(const Screen& s);
// One cell at (row - 1) x 80 + (column - 1); attr -1 keeps the attribute there. A cell that
// falls outside the 2000 cells of the screen is dropped.
void PutCell(Screen& s, int row, int column, int attr, uint8_t ch);

// Cursor.
void PlaceCursor(Screen& s, int row, int column);
void CursorToWritePosition(Screen& s);
void SetCursorShape(Screen& s, CursorShape shape);
void SetCursorVisibility(Screen& s, uint16_t value);
void ShowCursor(Screen& s);
void HideCursor(Screen& s);
void SetCursorType(Screen& s, int kind);

// Windows.
void InitWindows(Screen& s, int defaultAttr);
void OpenWindow(Screen& s, int top, int left, int rows, int columns, int textAttr, int frameAttr,
                int frameStyle, int number);
void WriteWindow(Screen& s, int row, int column, const std::string& text);
void RemoveWindow(Screen& s);
// The top window (the base screen when none is open): its text area is the console's area,
// its text attribute the console attribute.
const SavedWindow& TopWindow(const Screen& s);
// Draws window w as its steps do after the save: frame (style 0 none, any other the double
// line), text area set in w, blanked in its text attribute, cursor to the shape of
// InitWindows at the area's first cell.
void PaintWindow(Screen& s, SavedWindow& w);

// The window error report: a framed box of 5 x 42 in the middle of the screen with the
// message, the heap line (only for the heap error; empty otherwise) and "Program halted.";
// the start-up cursor shape is set and the program ends with exit code 0.
[[noreturn]] void ReportWindowError(Screen& s, const std::string& message,
                                    const std::string& heapLine = "");

// Reads the text of a row (for tests and for the console) as it stands on screen.
std::string RowText(const Screen& s, int row, int column = 1, int length = kScreenColumns);

}  // namespace bv
