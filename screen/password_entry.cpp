/*
 * Reads a masked entry key by key and wraps it in a dialog that compares the result with a
 * password. AskPassword paints the frame, buttons and blank field first, because EnterPassword
 * itself draws only stars until a Backspace. Both work through s.CommandCode: the loop acts on it
 * after each ReadCommand, and AskPassword then reads it to tell Enter from Esc, so no other key
 * may be read in between.
 */
#include "screen/password_entry.h"

#include <algorithm>

#include "screen/command_input.h"
#include "screen/dialog.h"
#include "screen/key_buttons.h"

namespace bv {

namespace {
constexpr int kFieldPair = 7, kBodyPair = 8;
constexpr int kEnterButton = 38, kEscButton = 39;
}  // namespace

std::string EnterPassword(Screen& s, int row, int column, int width,
                          std::initializer_list<int> exitCodes) {
  std::string entry;
  for (;;) {
    WriteAt(s, row, column, Pair(s, kFieldPair), std::string(entry.size(), '*'));
    // In a field of 20 cells from column 38, twenty characters would put the cursor on 58; it
    // stays on the last cell, 57.
    PlaceCursor(s, row, std::min(column + static_cast<int>(entry.size()), column + width - 1));
    // A key outside the command table leaves CommandCode as it was and is handled by that
    // code, with its own character.
    const DosKey key = ReadCommand(s);
    const int code = s.CommandCode;
    if (code == cmd::kPrintable || code == cmd::kDigit || code == cmd::kSpace) {
      const char ch = static_cast<char>(KeyCharacter(key));
      if (static_cast<int>(entry.size()) < width) {
        entry.push_back(ch);
      } else if (!entry.empty()) {
        entry.back() = ch;
      }
    } else if (code == cmd::kBackspace) {
      if (!entry.empty()) entry.pop_back();
      // The next pass writes one star fewer and would leave the old last star standing, so the
      // whole field is blanked first.
      FillRegion(s, row, column, 1, width, Pair(s, kFieldPair), ' ');
    }
    if (std::find(exitCodes.begin(), exitCodes.end(), code) != exitCodes.end()) return entry;
  }
}

bool AskPassword(Screen& s, const std::string& password) {
  ShowCursor(s);
  DialogFrame d{10, 19, 7, 43, {}};
  OpenDialog(s, d, "Configuration Password", false);
  ShowKeyButton(s, TavKeyLabel(kEnterButton));
  ShowKeyButton(s, TavKeyLabel(kEscButton));
  WriteAt(s, 12, 22, Pair(s, kBodyPair), "Enter Password:");
  FillRegion(s, 12, 38, 1, 20, Pair(s, kFieldPair), ' ');

  const std::string entry = EnterPassword(s, 12, 38, 20, {cmd::kEnter, cmd::kEsc});
  bool accepted = false;
  if (s.CommandCode == cmd::kEnter) {
    accepted = entry == password;
    if (!accepted) s.host.Bell();
  }

  CloseDialog(s, d);
  HideCursor(s);
  return accepted;
}

}  // namespace bv
