// The key button records: one record per button a screen shows, each with its own place on
// screen, so a screen draws its key help by drawing the records that belong to it. The label
// text follows the key text directly, so the two read as one phrase (" Y" "es").
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace bv {

struct KeyLabel {
  uint8_t column;     // 1-based column of the button's first cell
  uint8_t row;        // 1-based row
  uint8_t width;      // width of the face (a dialog button covers one cell more)
  uint8_t keyColour;  // colour pair of the key text
  std::string_view keyText;
  uint8_t labelColour;  // colour pair of the label text
  std::string_view labelText;
};

constexpr int kTavKeyLabelCount = 39;
constexpr int kInstallKeyLabelCount = 4;

// The records of TAV, numbers 1 to 39 at index 0 to 38.
extern const std::array<KeyLabel, kTavKeyLabelCount> kTavKeyLabels;
// The records of INSTALL, numbers 1 to 4 at index 0 to 3.
extern const std::array<KeyLabel, kInstallKeyLabelCount> kInstallKeyLabels;

// Record `number` (1-based) of each table.
const KeyLabel& TavKeyLabel(int number);
const KeyLabel& InstallKeyLabel(int number);

// The seven records of TAV's command bar, in the order they are drawn.
constexpr std::array<int, 7> kCommandBarRecords{23, 24, 25, 26, 30, 31, 32};

}  // namespace bv
