// TAV's keyboard outside the input fields: every key is read and translated into a small
// command number, CommandCode (held in the Screen), which the command loop and every dialog
// test. A key outside the command table leaves CommandCode as it was, so a caller that tests
// it afterwards acts as for the key before. Also the two ways of asking a yes/no question.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/terminal/dos_key.h"
#include "screen/screen.h"

namespace bv {

// The command numbers ReadCommand sets.
namespace cmd {
constexpr int kAltA = 1, kAltC = 2;
constexpr int kF1 = 3, kF2 = 4, kF3 = 5, kF4 = 6, kF5 = 7, kF6 = 8, kF7 = 9, kF8 = 10, kF9 = 11,
              kF10 = 12;
constexpr int kEnter = 13, kTab = 14, kBackspace = 15;
constexpr int kUp = 16, kDown = 17, kRight = 18, kLeft = 19, kDel = 20, kIns = 21, kHome = 22,
              kEnd = 23;
constexpr int kPrintable = 24, kDigit = 25, kSpace = 26;  // other printable, 0-9, blank
constexpr int kPgUp = 27, kPgDn = 28, kEsc = 29;
}  // namespace cmd

// The command table: the code of a key, or nothing for a key outside the table.
std::optional<int> CommandFor(DosKey key);

// The character of a key as the command reader gives it: the character typed (not
// upper-cased) for an ordinary key, the scan code for an extended one.
inline uint8_t KeyCharacter(DosKey key) { return key.Extended() ? key.scan : key.ch; }

// Waits for a key (blocking), reads it and sets s.CommandCode by the table; a key outside the
// table leaves it unchanged. Answers the key read (key.Extended() is the extended-key flag).
DosKey ReadCommand(Screen& s);

// Waits until a key is waiting and reads nothing, calling whileWaiting while none is (the
// main screen draws its clock there). The clock shows the minute, so after each call the
// host's key wait sleeps until the minute changes or a key comes; the first call comes
// before the screen is first shown, so that the screen has the clock from the start.
void WaitForKey(Screen& s, const std::function<void()>& whileWaiting);

// How long the host's clock stays on the minute it shows now.
int MillisecondsToNextMinute(const DosDateTime& now);

// WaitForKey, then ReadCommand.
DosKey ReadCommandWhile(Screen& s, const std::function<void()>& whileWaiting);

// The yes/no key question: the caller has written the question and placed the cursor. Keys
// are read with ReadCommand until the key's character, in capitals, is Y or N (the character
// alone is tested, also for an extended key). Answers true for Y.
struct YesNoKeys {
  bool escapeMeansNo = false;    // Esc (CommandCode 29) answers N
  bool bellOnOtherKeys = false;  // other keys beep; otherwise they are ignored silently
  bool echoAnswer = false;       // the answer letter is written with WriteNext after the question
  int echoAttr = kKeepAttr;      // attribute of the echoed letter
  std::function<void()> whileWaiting;  // called while no key is waiting (the clock); optional
};
bool AskYesNoKey(Screen& s, const YesNoKeys& options = {});

// The yes/no field: one field of the field editor at (row, column), width 2, kind 2, mode U,
// holding `initial` ("Y" or "Y "). Yes only when the run ended with Enter and the field holds
// "Y": the whole text, or with firstCharacterOnly its first character. The caller draws the
// question and owns the window around it; the field list must be free (forms never nest) and
// is empty again afterwards.
bool AskYesNoField(Screen& s, int row, int column, const std::string& initial,
                   bool firstCharacterOnly);

}  // namespace bv
