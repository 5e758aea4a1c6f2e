#include "host/codepage/cp437.h"

#include <array>
#include <utility>
#include <vector>

namespace bv {

namespace {

// The screen glyph of every byte, as the PC's character generator draws it.
constexpr std::array<char16_t, 256> kUnicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Each row covers 32 bytes, so a character added or dropped shifts every later one. The extra
// place holds the literal's terminator, which a uint8_t index cannot reach. Look-alikes share a
// letter: 80 (Ç) gives C and 9C (£) gives L.
constexpr char kAscii[257] =
    " oo*****#o#*****><|!PS-|^v><L-^v"   // 00
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 20
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40
    "`abcdefghijklmnopqrstuvwxyz{|}~^"   // 60
    "CueaaaaceeeiiiAAEeEooouuyOUcLYPf"   // 80
    "aiounNao?--%%!<>###|++++++|+++++"   // A0
    "++++-++++++++-+++++++++++++#####"   // C0
    "aBGpSsutFOOd8fen=+><()/~o..vn2# "   // E0
    ;

// The alternate character set letter of every byte from B0 (shades, lines, corners, blocks).
constexpr char kAcsBoxes[49] =
    "aaaxuuukkuxkjjjk"  // B0
    "mvwtqnttmlvwtqnv"  // C0
    "vwwmmllnnjl00000"  // D0
    ;

}  // namespace

char32_t Cp437ToUnicode(uint8_t ch) { return kUnicode[ch]; }

// Bytes below 20 give their screen glyphs, not control codes: 0A becomes U+25D9, not a line end.
// Table entries are 16 bits wide, so three UTF-8 bytes are enough: C4 is U+2500 and comes out as
// E2 94 80.
std::string Cp437ToUtf8(uint8_t ch) {
  char32_t c = kUnicode[ch];
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string Cp437TextToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto ch = static_cast<uint8_t>(c);
    // Unlike Cp437ToUtf8, running text keeps its low bytes, so line ends and tabs survive instead
    // of turning into glyphs.
    if (ch < 0x80) {
      out += c;
    } else {
      out += Cp437ToUtf8(ch);
    }
  }
  return out;
}

char Cp437ToAscii(uint8_t ch) { return kAscii[ch]; }

char Cp437ToAcs(uint8_t ch) {
  // The range check keeps the index within 0 to 47. Single and double lines share a letter: C4 and
  // CD both give q.
  if (ch >= 0xB0 && ch <= 0xDF) return kAcsBoxes[ch - 0xB0];
  switch (ch) {
    case 0x18:  // ↑
    case 0x1E:  // ▲
      return '-';
    case 0x19:  // ↓
    case 0x1F:  // ▼
      return '.';
    case 0x10:  // ►
    case 0x1A:  // →
      return '+';
    case 0x11:  // ◄
    case 0x1B:  // ←
      return ',';
    case 0x04:  // ♦
      return '`';
    case 0x9C:  // £
      return '}';
    case 0xE3:  // π
      return '{';
    case 0xF1:  // ±
      return 'g';
    case 0xF2:  // ≥
      return 'z';
    case 0xF3:  // ≤
      return 'y';
    case 0xF8:  // °
      return 'f';
    case 0xF9:  // ∙
    case 0xFA:  // ·
      return '~';
    default:
      // Zero means the set has no letter for this byte; it is not a character to draw.
      return 0;
  }
}

// Gives the byte for a character, or -1 when there is none. Only printable ASCII and the upper
// half are searched, so glyphs found only at low bytes, such as U+263A at 01 or U+2302 at 7F, also
// give -1.
int UnicodeToCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  // Keyboards offer a few look-alikes of the Greek letters of the upper half.
  switch (c) {
    case 0x03B2:
      return 0xE1;  // β for ß
    case 0x03BC:
      return 0xE6;  // μ for µ
    case 0x2126:
      return 0xEA;  // Ω (ohm sign)
    case 0x2208:
      return 0xEE;  // ∈ for ε
    case 0x2205:
      return 0xED;  // ∅ for φ
    default:
      break;
  }
  for (int b = 0x80; b < 0x100; ++b) {
    if (kUnicode[b] == c) return b;
  }
  return -1;
}

namespace {

// The characters of valid UTF-8, or false when the text is not: a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate or a value past U+10FFFF.
bool DecodeUtf8(const std::string& text, std::vector<std::pair<char32_t, std::string>>* chars) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t length = 0;
    char32_t c = 0, least = 0;
    if (lead < 0x80) {
      length = 1;
      // C0 and C1 could only begin overlong forms, and leads past F4 only values beyond U+10FFFF,
      // so neither is accepted.
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      least = 0x10000;
    } else {
      return false;
    }
    // Checked before the continuation bytes are read, so a sequence cut short at the end never
    // reads past the text.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 9F BF decodes to 7FF, below the 800 a
    // three-byte form must reach, and F4 90 80 80 to 110000.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    chars->emplace_back(c, text.substr(i, length));
    i += length;
  }
  return true;
}

}  // namespace

// Text that is not valid UTF-8 is kept byte for byte, with decoded left unset, and still counts as
// success. False means one thing only: a character without a code page byte, the first of which is
// handed back in missing.
bool LinuxTextToCp437(const std::string& text, Cp437Text* out) {
  *out = Cp437Text{};
  std::vector<std::pair<char32_t, std::string>> chars;
  if (!DecodeUtf8(text, &chars)) {
    out->text = text;
    return true;
  }
  out->decoded = true;
  for (const auto& [c, spelled] : chars) {
    // ASCII bypasses UnicodeToCp437, which would refuse control characters and 7F. For the rest, é
    // (U+00E9) becomes the single byte 82.
    const int byte = c < 0x80 ? static_cast<int>(c) : UnicodeToCp437(c);
    if (byte < 0) {
      out->text.clear();
      out->missing = spelled;
      return false;
    }
    out->text.push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace bv
