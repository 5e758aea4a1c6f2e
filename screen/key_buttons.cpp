#include "screen/key_buttons.h"

#include <string>

namespace bv {

namespace {

constexpr uint8_t kLowerHalfBlock = 220;
constexpr uint8_t kUpperHalfBlock = 223;
// The shadow of a dialog button is always black on light grey, on colour and monochrome
// screens alike; it does not come from the colour table.
constexpr int kButtonShadowAttr = 0x70;
constexpr int kButtonKeyPair = 10, kButtonLabelPair = 11;
constexpr int kDimmedPair = 17, kBarShadowPair = 20;

std::string Text(std::string_view v) { return std::string(v); }

// A command bar button goes through WriteAtColours, which takes foreground and background
// separately, as the fg/bg pairs of the colour table hold them.
void WritePair(Screen& s, int column, int row, const std::string& text, int pair) {
  const ColourPair& p = s.colours[pair];
  WriteAtColours(s, column, row, text, p.foreground, p.background);
}

void ShowBarButton(Screen& s, const KeyLabel& r, bool dimmed) {
  const int keyPair = dimmed ? kDimmedPair : r.keyColour;
  const int labelPair = dimmed ? kDimmedPair : r.labelColour;
  WritePair(s, r.column, r.row, std::string(r.width, ' '), keyPair);
  WritePair(s, r.column, r.row, Text(r.keyText), keyPair);
  WritePair(s, r.column + static_cast<int>(r.keyText.size()), r.row, Text(r.labelText), labelPair);
  WritePair(s, r.column + r.width, r.row, std::string(1, kLowerHalfBlock), kBarShadowPair);
  WritePair(s, r.column + 1, r.row + 1, std::string(r.width, kUpperHalfBlock), kBarShadowPair);
}

void ShowBar(Screen& s, bool dimmed) {
  for (int number : kCommandBarRecords) ShowBarButton(s, TavKeyLabel(number), dimmed);
}

}  // namespace

void ShowKeyButton(Screen& s, const KeyLabel& r) {
  FillRegion(s, r.row, r.column, 1, r.width + 1, Pair(s, kButtonKeyPair), ' ');
  WriteAt(s, r.row, r.column, Pair(s, kButtonKeyPair), Text(r.keyText));
  WriteNext(s, Pair(s, kButtonLabelPair), Text(r.labelText));
  WriteAt(s, r.row, r.column + r.width + 1, kButtonShadowAttr, std::string(1, kLowerHalfBlock));
  WriteAt(s, r.row + 1, r.column + 1, kButtonShadowAttr, std::string(r.width + 1, kUpperHalfBlock));
}

void ShowKeyPlain(Screen& s, const KeyLabel& r) {
  FillRegion(s, r.row, r.column, 1, r.width, Pair(s, r.keyColour), ' ');
  WriteAt(s, r.row, r.column, Pair(s, r.keyColour), Text(r.keyText));
  WriteNext(s, Pair(s, r.labelColour), Text(r.labelText));
}

void ShowCommandBar(Screen& s) { ShowBar(s, false); }

void DimCommandBar(Screen& s) { ShowBar(s, true); }

}  // namespace bv
