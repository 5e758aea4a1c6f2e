/*
 * Turns raw keys into command numbers and builds the waits and yes/no questions on top of them.
 * CommandFor is a pure lookup; ReadCommand reads one key from the host and stores its number in
 * the Screen's CommandCode. ReadCommandWhile puts WaitForKey in front, so a callback can run until
 * a key is there. AskYesNoKey loops over these single keys, while AskYesNoField hands the keyboard
 * to the field editor and judges the text it leaves.
 */
#include "screen/command_input.h"

#include "screen/field_editor.h"

namespace bv {

namespace {

// The length of each host key wait when no clock runs: nothing is to be done until a key.
constexpr int kNoClockWaitMilliseconds = 60000;

}  // namespace

// An extended key is decided by its scan code alone and returns inside the first switch, so its
// character is never looked up among the ordinary keys below.
std::optional<int> CommandFor(DosKey key) {
  if (key.Extended()) {
    switch (key.scan) {
      case scan::kAltA:
        return cmd::kAltA;
      case scan::kAltC:
        return cmd::kAltC;
      case scan::kF1:
        return cmd::kF1;
      case scan::kF2:
        return cmd::kF2;
      case scan::kF3:
        return cmd::kF3;
      case scan::kF4:
        return cmd::kF4;
      case scan::kF5:
        return cmd::kF5;
      case scan::kF6:
        return cmd::kF6;
      case scan::kF7:
        return cmd::kF7;
      case scan::kF8:
        return cmd::kF8;
      case scan::kF9:
        return cmd::kF9;
      case scan::kF10:
        return cmd::kF10;
      case scan::kUp:
        return cmd::kUp;
      case scan::kDown:
        return cmd::kDown;
      case scan::kRight:
        return cmd::kRight;
      case scan::kLeft:
        return cmd::kLeft;
      case scan::kDel:
        return cmd::kDel;
      case scan::kIns:
        return cmd::kIns;
      case scan::kHome:
        return cmd::kHome;
      case scan::kEnd:
        return cmd::kEnd;
      case scan::kPgUp:
        return cmd::kPgUp;
      case scan::kPgDn:
        return cmd::kPgDn;
      default:
        return std::nullopt;
    }
  }
  switch (key.ch) {
    case 8:
      return cmd::kBackspace;
    case 9:
      return cmd::kTab;
    case 13:
      return cmd::kEnter;
    case 27:
      return cmd::kEsc;
    case ' ':
      return cmd::kSpace;
    default:
      break;
  }
  if (key.ch >= '0' && key.ch <= '9') return cmd::kDigit;
  // Digits are already gone here, so this takes the rest from 33 up, including 127 and the codes
  // above it.
  if (key.ch >= 33) return cmd::kPrintable;
  return std::nullopt;  // the other control characters
}

DosKey ReadCommand(Screen& s) {
  const DosKey key = s.host.ReadKey();
  if (const std::optional<int> code = CommandFor(key)) s.CommandCode = *code;
  return key;
}

// At 30.37 seconds this gives 60000 - 30000 - 370 = 29630. Seconds up to 59 and hundredths up to
// 99 keep the result between 10 and 60000, so the wait is never zero.
int MillisecondsToNextMinute(const DosDateTime& now) {
  // The clock reads in hundredths, cut off: the minute turns at most 10 ms before the time
  // answered here, never after it.
  return 60000 - now.second * 1000 - now.hundredths * 10;
}

void WaitForKey(Screen& s, const std::function<void()>& whileWaiting) {
  if (!whileWaiting) {
    while (!s.host.KeyWaitingWithin(kNoClockWaitMilliseconds)) {
    }
    return;
  }
  // A key typed ahead is read at once; otherwise the clock is drawn before the screen is
  // shown and the wait begins.
  if (s.host.KeyWaitingWithin(0)) return;
  // The time is read again after each callback, so a slow callback shortens the next sleep instead
  // of delaying the minute's change.
  do {
    whileWaiting();
  } while (!s.host.KeyWaitingWithin(MillisecondsToNextMinute(s.host.Now())));
}

DosKey ReadCommandWhile(Screen& s, const std::function<void()>& whileWaiting) {
  WaitForKey(s, whileWaiting);
  return ReadCommand(s);
}

bool AskYesNoKey(Screen& s, const YesNoKeys& options) {
  for (;;) {
    const DosKey key =
        options.whileWaiting ? ReadCommandWhile(s, options.whileWaiting) : ReadCommand(s);
    uint8_t ch = KeyCharacter(key);
    // Only a to z are raised; other codes pass unchanged, so both cases of Y and N answer.
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
    bool answered = ch == 'Y' || ch == 'N';
    if (!answered && options.escapeMeansNo && s.CommandCode == cmd::kEsc) {
      ch = 'N';
      answered = true;
    }
    if (answered) {
      if (options.echoAnswer) WriteNext(s, options.echoAttr, std::string(1, static_cast<char>(ch)));
      return ch == 'Y';
    }
    if (options.bellOnOtherKeys) s.host.Bell();
  }
}

bool AskYesNoField(Screen& s, int row, int column, const std::string& initial,
                   bool firstCharacterOnly) {
  std::string answer = initial;
  // DeclareField takes the column before the row, the reverse of this function's own parameters.
  DeclareField(s, column, row, 2, 2, answer, 'U');
  const int exitKey = EditFields(s);
  DropFields(s);
  if (exitKey != field_key::kEnter) return false;
  // The empty test comes first because the user can clear the field, and an empty answer counts as
  // no.
  if (firstCharacterOnly) return !answer.empty() && answer[0] == 'Y';
  return answer == "Y";
}

}  // namespace bv
