#include "screen/screen.h"

namespace bv {

// Foreground byte, background byte. The background of the attribute pairs is stored times
// 16 already; pairs 4, 5, 6, 17 and 20 go to WriteAtColours and keep the plain colour.
const std::array<ColourPair, kColourPairs> kColourTable = {{
    {15, 16},   // 0 backdrop
    {14, 16},   // 1 title accent
    {11, 16},   // 2 title bar
    {15, 112},  // 3 panel
    {11, 1},    // 4 (none), fg/bg
    {14, 1},    // 5 command key, fg/bg
    {11, 1},    // 6 command label, fg/bg
    {11, 16},   // 7 field
    {0, 112},   // 8 dialog body
    {14, 16},   // 9 dialog title
    {14, 32},   // 10 button key
    {11, 32},   // 11 button label
    {1, 48},    // 12 menu
    {1, 48},    // 13 list
    {14, 80},   // 14 list bar
    {14, 32},   // 15 accent button key
    {11, 32},   // 16 accent button label
    {3, 1},     // 17 dimmed command, fg/bg
    {11, 16},   // 18 setup value
    {4, 112},   // 19 setup option
    {0, 7},     // 20 button shadow, fg/bg
    {7, 0},     // 21 plain
}};

const std::array<ColourPair, kColourPairs> kMonochromeTable = {{
    {15, 0},    // 0
    {15, 0},    // 1
    {7, 0},     // 2
    {0, 112},   // 3
    {15, 0},    // 4 fg/bg
    {15, 0},    // 5 fg/bg
    {7, 0},     // 6 fg/bg
    {7, 0},     // 7
    {0, 112},   // 8
    {15, 0},    // 9
    {15, 0},    // 10
    {7, 0},     // 11
    {7, 0},     // 12
    {0, 112},   // 13
    {15, 0},    // 14
    {15, 0},    // 15
    {7, 0},     // 16
    {7, 0},     // 17 fg/bg
    {0, 112},   // 18
    {15, 112},  // 19
    {0, 7},     // 20 fg/bg
    {7, 0},     // 21
}};

namespace {

// Every caller names a pair of the table; a number outside it gets the plain pair instead
// of reading past the table.
const ColourPair& Entry(const Screen& s, int k) {
  if (k < 0 || k >= kColourPairs) k = 21;
  return s.colours[k];
}

}  // namespace

int Pair(const Screen& s, int k) {
  const ColourPair& p = Entry(s, k);
  return (p.foreground + p.background) & 0xFF;
}

int PairColours(const Screen& s, int k) {
  const ColourPair& p = Entry(s, k);
  return (p.foreground + 16 * p.background) & 0xFF;
}

}  // namespace bv
