#include "screen/key_labels.h"

namespace bv {

namespace {
// Colour pairs of the buttons: dialog buttons carry 10 and 11 (ShowKeyButton uses those pairs
// whatever the record says), the command bar 5 and 6, the execute button 15 and 16.
constexpr uint8_t kKey = 10, kLabel = 11, kBarKey = 5, kBarLabel = 6;
}  // namespace

// Characters 25 (down arrow) and 24 (up arrow) of code page 437 stand in the field keys.
const std::array<KeyLabel, kTavKeyLabelCount> kTavKeyLabels{{
    {55, 14, 9, kKey, " ESC", kLabel, " Exit"},           // 1 directory selection
    {17, 14, 15, kKey, " ENTER", kLabel, " Continue"},    // 2 directory selection
    {4, 24, 15, kKey, " ENTER", kLabel, " Continue"},     // 3 directory listing
    {67, 24, 9, kKey, " ESC", kLabel, " Exit"},           // 4 directory listing
    {4, 24, 10, kKey, " PgDn", kLabel, " More"},          // 5 directory listing
    {15, 18, 15, kKey, " ENTER", kLabel, " Continue"},    // 6 environment, information
    {55, 18, 9, kKey, " ESC", kLabel, " Exit"},           // 7 program information
    {55, 18, 9, kKey, " ESC", kLabel, " Exit"},           // 8 environment viewer
    {16, 18, 10, kKey, " PgDn", kLabel, " More"},         // 9 environment viewer
    {59, 10, 10, kKey, " F1", kLabel, " Add"},            // 10 commands menu
    {13, 17, 15, kKey, " ENTER", kLabel, " Continue"},    // 11 adding
    {57, 17, 9, kKey, " ESC", kLabel, " Exit"},           // 12 adding
    {59, 12, 10, kKey, " F2", kLabel, " Rename"},         // 13 commands menu
    {15, 19, 14, kKey, " ENTER,\x19", kLabel, " Field"},  // 14 changing an entry
    {36, 19, 11, kKey, " \x18", kLabel, " Previous"},     // 15 changing an entry
    {54, 19, 9, kKey, " ESC", kLabel, " Exit"},           // 16 changing an entry
    {59, 14, 10, kKey, " F3", kLabel, " Delete"},         // 17 commands menu
    {20, 16, 4, kKey, " Y", kLabel, "es"},                // 18 deleting
    {55, 16, 3, kKey, " N", kLabel, "o"},                 // 19 deleting
    {56, 17, 15, kKey, " Alt-A", kLabel, " Autoexec"},    // 20 commands menu
    {56, 19, 15, kKey, " Alt-C", kLabel, " Config"},      // 21 commands menu
    {20, 19, 20, 15, "  ENTER", 16, " to Execute"},       // 22 commands menu, flat
    {3, 24, 8, kBarKey, " F4", kBarLabel, " Dir"},        // 23 command bar
    {13, 24, 8, kBarKey, " F5", kBarLabel, " Env"},       // 24 command bar
    {23, 24, 9, kBarKey, " F6", kBarLabel, " Info"},      // 25 command bar
    {34, 24, 10, kBarKey, " F7", kBarLabel, " Setup"},    // 26 command bar
    {13, 19, 14, kKey, " ENTER,\x19", kLabel, " Field"},  // 27 setup screen
    {36, 19, 11, kKey, " \x18", kLabel, " Previous"},     // 28 setup screen
    {56, 19, 9, kKey, " ESC", kLabel, " Exit"},           // 29 setup screen
    {46, 24, 9, kBarKey, " F8", kBarLabel, " Copy"},      // 30 command bar
    {57, 24, 9, kBarKey, " F9", kBarLabel, " Boot"},      // 31 command bar
    {68, 24, 10, kBarKey, " F10", kBarLabel, " Quit"},    // 32 command bar
    {25, 17, 4, kKey, " Y", kLabel, "es"},                // 33 save question
    {51, 17, 3, kKey, " N", kLabel, "o"},                 // 34 save question
    {16, 18, 14, kKey, " ENTER,\x19", kLabel, " Field"},  // 35 configuration editor
    {37, 18, 11, kKey, " \x18", kLabel, " Previous"},     // 36 configuration editor
    {55, 18, 9, kKey, " ESC", kLabel, " Exit"},           // 37 configuration editor
    {23, 14, 15, kKey, " Enter", kLabel, " Continue"},    // 38 password dialog
    {47, 14, 9, kKey, " ESC", kLabel, " Exit"},           // 39 password dialog
}};

const std::array<KeyLabel, kInstallKeyLabelCount> kInstallKeyLabels{{
    {18, 18, 12, kKey, " ENTER", kLabel, " Begin"},   // 1 destination path
    {50, 18, 10, kKey, " ESC", kLabel, " Abort"},     // 2 destination path
    {20, 18, 13, kKey, " ENTER", kLabel, " Accept"},  // 3 previous version selection
    {49, 18, 10, kKey, " ESC", kLabel, " Abort"},     // 4 previous version selection
}};

const KeyLabel& TavKeyLabel(int number) { return kTavKeyLabels.at(number - 1); }

const KeyLabel& InstallKeyLabel(int number) { return kInstallKeyLabels.at(number - 1); }

}  // namespace bv
