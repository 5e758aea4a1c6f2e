#include "host/terminal/key_decoder.h"

#include <array>
#include <cstdint>
#include <vector>

#include "host/codepage/cp437.h"

namespace bv {

namespace {

constexpr uint8_t kEsc = 0x1B;

// The keys that arrive as escape sequences, with their scan codes plain, with Shift, with
// Ctrl and with Alt, as the enhanced PC keyboard reports them. Shift leaves the cursor and
// editing keys unchanged.
enum NamedKey {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel
};

struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 22> kScanCodes = {{
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152}, {80, 80, 145, 160}, {75, 75, 115, 155},   {77, 77, 116, 157},
    {71, 71, 119, 151}, {79, 79, 117, 159}, {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163},
}};

// Modifier bits as the xterm parameter (value - 1) carries them; Meta counts as Alt.
constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4, kMetaBit = 8;

DosKey Named(NamedKey k, int modifiers) {
  const ScanCodes& s = kScanCodes[k];
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  if (modifiers & (kAltBit | kMetaBit)) return Extended(s.alt);
  if (modifiers & kCtrlBit) return Extended(s.ctrl);
  if (modifiers & kShiftBit) return Extended(s.shift);
  return Extended(s.plain);
}

// The scan code of Alt + an ASCII key, or 0 when the PC keyboard has none.
uint8_t AltScan(uint8_t c) {
  static constexpr char kRowQ[] = "qwertyuiop";  // 16..25
  static constexpr char kRowA[] = "asdfghjkl";   // 30..38
  static constexpr char kRowZ[] = "zxcvbnm";     // 44..50
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  for (int i = 0; kRowQ[i]; ++i)
    if (c == kRowQ[i]) return static_cast<uint8_t>(16 + i);
  for (int i = 0; kRowA[i]; ++i)
    if (c == kRowA[i]) return static_cast<uint8_t>(30 + i);
  for (int i = 0; kRowZ[i]; ++i)
    if (c == kRowZ[i]) return static_cast<uint8_t>(44 + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  switch (c) {
    case '0':
      return 129;
    case '-':
      return 130;
    case '=':
      return 131;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    case '\r':
      return 28;  // Alt-Enter
    case '\t':
      return 165;  // Alt-Tab
    case 8:
    case 127:
      return 14;  // Alt-Backspace
    default:
      return 0;
  }
}

// An ordinary key of one byte below 128.
DosKey AsciiKey(uint8_t b) {
  if (b == 127 || b == 8) return Ordinary(8);  // Backspace, whichever the terminal sends
  if (b == 0) return Extended(3);              // Ctrl-@ (Ctrl-Space)
  return Ordinary(b);
}

KeyDecoding Take(size_t n, std::optional<DosKey> key) { return KeyDecoding{n, key}; }
KeyDecoding Wait() { return KeyDecoding{0, std::nullopt}; }

// A byte with the meta bit: Alt + the key of its low seven bits.
KeyDecoding MetaKey(uint8_t b) {
  uint8_t scan = AltScan(b & 0x7F);
  if (scan == 0) return Take(1, std::nullopt);
  return Take(1, Extended(scan));
}

// The numbers of a parameter string "1;5" (an empty field counts as missing).
std::vector<int> Parameters(std::string_view p) {
  std::vector<int> out;
  int value = -1;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 100000) value = 100000;
    } else {
      out.push_back(value);
      value = -1;
    }
  }
  out.push_back(value);
  return out;
}

int ModifiersOf(const std::vector<int>& params, size_t index) {
  if (index >= params.size() || params[index] < 2) return 0;
  return params[index] - 1;
}

std::optional<DosKey> CursorLetter(char f, int modifiers) {
  switch (f) {
    case 'A':
      return Named(kUp, modifiers);
    case 'B':
      return Named(kDown, modifiers);
    case 'C':
      return Named(kRight, modifiers);
    case 'D':
      return Named(kLeft, modifiers);
    case 'H':
      return Named(kHome, modifiers);
    case 'F':
      return Named(kEnd, modifiers);
    case 'P':
      return Named(kF1, modifiers);
    case 'Q':
      return Named(kF2, modifiers);
    case 'R':
      return Named(kF3, modifiers);
    case 'S':
      return Named(kF4, modifiers);
    default:
      return std::nullopt;
  }
}

// ESC [ number ~ : the VT220 editing and function keys (and rxvt's Home and End). The Linux
// console sends Shift-F3 to Shift-F10 as the VT220's F13 to F20.
std::optional<DosKey> TildeKey(int number, int modifiers) {
  switch (number) {
    case 1:
      return Named(kHome, modifiers);
    case 2:
      return Named(kIns, modifiers);
    case 3:
      return Named(kDel, modifiers);
    case 4:
      return Named(kEnd, modifiers);
    case 5:
      return Named(kPgUp, modifiers);
    case 6:
      return Named(kPgDn, modifiers);
    case 7:
      return Named(kHome, modifiers);
    case 8:
      return Named(kEnd, modifiers);
    case 11:
      return Named(kF1, modifiers);
    case 12:
      return Named(kF2, modifiers);
    case 13:
      return Named(kF3, modifiers);
    case 14:
      return Named(kF4, modifiers);
    case 15:
      return Named(kF5, modifiers);
    case 17:
      return Named(kF6, modifiers);
    case 18:
      return Named(kF7, modifiers);
    case 19:
      return Named(kF8, modifiers);
    case 20:
      return Named(kF9, modifiers);
    case 21:
      return Named(kF10, modifiers);
    case 23:
      return Named(kF11, modifiers);
    case 24:
      return Named(kF12, modifiers);
    case 25:
      return Named(kF3, modifiers | kShiftBit);
    case 26:
      return Named(kF4, modifiers | kShiftBit);
    case 28:
      return Named(kF5, modifiers | kShiftBit);
    case 29:
      return Named(kF6, modifiers | kShiftBit);
    case 31:
      return Named(kF7, modifiers | kShiftBit);
    case 32:
      return Named(kF8, modifiers | kShiftBit);
    case 33:
      return Named(kF9, modifiers | kShiftBit);
    case 34:
      return Named(kF10, modifiers | kShiftBit);
    default:
      return std::nullopt;
  }
}

// ESC [ ... : a control sequence. Parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, one
// final byte 0x40-0x7E; the Linux console's F1-F5 are ESC [ [ A to ESC [ [ E.
KeyDecoding DecodeCsi(std::string_view b, bool final) {
  const size_t n = b.size();
  if (n >= 3 && b[2] == '[') {
    if (n == 3) return final ? Take(3, std::nullopt) : Wait();
    char c = b[3];
    if (c >= 'A' && c <= 'E') return Take(4, Named(static_cast<NamedKey>(kF1 + (c - 'A')), 0));
    return Take(4, std::nullopt);
  }
  size_t i = 2;
  while (i < n && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  size_t paramEnd = i;
  while (i < n && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i == n) {
    if (!final) return Wait();
    // Cut short: only "ESC [" alone may still be Alt + [ typed by hand.
    if (n == 2) return Take(2, Extended(AltScan('[')));
    return Take(n, std::nullopt);
  }
  const uint8_t f = static_cast<uint8_t>(b[i]);
  const size_t length = i + 1;
  if (f < 0x40 || f > 0x7E) {
    // Not a control sequence after all: take the ESC [ as Alt + [ and go on from there.
    return Take(2, Extended(AltScan('[')));
  }
  std::string_view paramText = b.substr(2, paramEnd - 2);
  if (paramEnd != i || (!paramText.empty() && (paramText[0] < '0' || paramText[0] > ';'))) {
    return Take(length, std::nullopt);  // private or intermediate forms: no key of ours
  }
  std::vector<int> params = Parameters(paramText);
  if (f == '~') return Take(length, TildeKey(params[0], ModifiersOf(params, 1)));
  if (f == 'Z') return Take(length, Extended(15));  // Shift-Tab
  // ESC [ A, ESC [ 1 ; 5 A, and the older ESC [ 5 A of some terminals for Ctrl.
  int modifiers = params.size() >= 2 ? ModifiersOf(params, 1) : ModifiersOf(params, 0);
  if (f >= 'a' && f <= 'd') {  // rxvt's Shift + cursor keys
    return Take(length, CursorLetter(static_cast<char>(f - 'a' + 'A'), modifiers | kShiftBit));
  }
  return Take(length, CursorLetter(static_cast<char>(f), modifiers));
}

// ESC O x : the keys in application mode, the keypad, and xterm's F1-F4.
KeyDecoding DecodeSs3(std::string_view b, bool final) {
  const size_t n = b.size();
  size_t i = 2;
  while (i < n && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
  if (i == n) {
    if (!final) return Wait();
    if (n == 2) return Take(2, Extended(AltScan('o')));  // Alt + O typed by hand
    return Take(n, std::nullopt);
  }
  std::vector<int> params = Parameters(b.substr(2, i - 2));
  int modifiers = ModifiersOf(params, params.size() - 1);
  const char f = b[i];
  const size_t length = i + 1;
  if (f == 'M') return Take(length, Ordinary(13));  // keypad Enter
  if (f >= 'a' && f <= 'd') {                       // rxvt's Ctrl + cursor keys
    return Take(length, CursorLetter(static_cast<char>(f - 'a' + 'A'), modifiers | kCtrlBit));
  }
  if (f >= 'j' && f <= 'y') {  // the keypad's characters in application keypad mode
    static constexpr char kKeypad[] = "*+,-./0123456789";
    return Take(length, Ordinary(static_cast<uint8_t>(kKeypad[f - 'j'])));
  }
  if (f == 'X') return Take(length, Ordinary('='));
  return Take(length, CursorLetter(f, modifiers));
}

KeyDecoding DecodeEscape(std::string_view b, bool final, bool utf8) {
  if (b.size() == 1) return final ? Take(1, Ordinary(kEsc)) : Wait();
  const uint8_t second = static_cast<uint8_t>(b[1]);
  if (second == '[') return DecodeCsi(b, final);
  if (second == 'O') return DecodeSs3(b, final);
  if (second == kEsc) {
    // ESC ESC [ A: Alt + a cursor key as rxvt and tmux send it; otherwise the first ESC is
    // an Esc of its own.
    if (b.size() == 2) return final ? Take(1, Ordinary(kEsc)) : Wait();
    if (b[2] != '[' && b[2] != 'O') return Take(1, Ordinary(kEsc));
    KeyDecoding inner = DecodeEscape(b.substr(1), final, utf8);
    if (inner.consumed == 0) return inner;
    if (inner.key && inner.key->Extended()) {
      for (const ScanCodes& s : kScanCodes) {
        if (inner.key->scan == s.plain) return Take(1 + inner.consumed, Extended(s.alt));
      }
    }
    return Take(1 + inner.consumed, inner.key);
  }
  if (second < 0x80) {
    uint8_t scan = AltScan(second);
    if (scan != 0) return Take(2, Extended(scan));
  }
  return Take(1, Ordinary(kEsc));
}

KeyDecoding DecodeUtf8(std::string_view b, bool final) {
  const uint8_t lead = static_cast<uint8_t>(b[0]);
  size_t length;
  char32_t c;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return MetaKey(lead);  // a byte that cannot lead a UTF-8 character: the meta bit
  }
  for (size_t i = 1; i < length; ++i) {
    // A character cut short or broken off is dropped, not taken for a meta key: in a UTF-8
    // terminal these bytes are letters on their way.
    if (i >= b.size()) return final ? Take(1, std::nullopt) : Wait();
    const uint8_t next = static_cast<uint8_t>(b[i]);
    if ((next & 0xC0) != 0x80) return Take(1, std::nullopt);
    c = c << 6 | (next & 0x3F);
  }
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Take(length, std::nullopt);
  int byte = UnicodeToCp437(c);
  if (byte < 0) return Take(length, std::nullopt);
  return Take(length, Ordinary(static_cast<uint8_t>(byte)));
}

}  // namespace

KeyDecoding DecodeKey(std::string_view bytes, bool final, bool utf8) {
  if (bytes.empty()) return Wait();
  const uint8_t b0 = static_cast<uint8_t>(bytes[0]);
  if (b0 == kEsc) return DecodeEscape(bytes, final, utf8);
  if (b0 < 0x80) return Take(1, AsciiKey(b0));
  if (utf8) return DecodeUtf8(bytes, final);
  return MetaKey(b0);
}

}  // namespace bv
