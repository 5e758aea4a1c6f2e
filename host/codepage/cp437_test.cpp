#include "host/codepage/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace bv {
namespace {

TEST(Cp437, GlyphsOfTheScreen) {
  struct Case {
    uint8_t byte;
    char32_t unicode;
    const char* utf8;
  };
  const std::vector<Case> cases = {
      {0x00, U' ', " "},      {0x01, U'☺', "\u263A"}, {0x18, U'↑', "\u2191"},
      {0x19, U'↓', "\u2193"}, {0x1E, U'▲', "\u25B2"}, {0x1F, U'▼', "\u25BC"},
      {'A', U'A', "A"},       {0x7F, U'⌂', "\u2302"}, {0x80, U'Ç', "\u00C7"},
      {0xAE, U'«', "\u00AB"}, {0xB0, U'░', "\u2591"}, {0xC4, U'─', "\u2500"},
      {0xCD, U'═', "\u2550"}, {0xD9, U'┘', "\u2518"}, {0xDB, U'█', "\u2588"},
      {0xE1, U'ß', "\u00DF"}, {0xF0, U'≡', "\u2261"}, {0xFF, 0x00A0, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << "byte " << int(c.byte);
    EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << "byte " << int(c.byte);
  }
}

TEST(Cp437, TextForAPipeKeepsAsciiAndControlBytesAndConvertsTheUpperHalf) {
  // 0x7F stays a raw byte in a text, whereas Cp437ToUtf8 turns the same byte into ⌂.
  EXPECT_EQ(Cp437TextToUtf8("DEVICE=C:\\DOS\tX\x7F"), "DEVICE=C:\\DOS\tX\x7F");
  EXPECT_EQ(Cp437TextToUtf8("Men\x81 \xAE\xD9 \xFF"), "Men\u00FC \u00AB\u2518 \u00A0");
  // The explicit length 3 keeps the NUL and the b; built from the bare literal, both strings would
  // end after the a.
  EXPECT_EQ(Cp437TextToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndTheUpperHalfRoundTrips) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it is drawn as a blank, the same U+0020 as byte 0x20, and would
  // count as a shared glyph.
  for (int b = 1; b < 256; ++b) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " shares its glyph";
    EXPECT_NE(Cp437ToAscii(static_cast<uint8_t>(b)), '\0') << "byte " << b;
    // Control-range glyphs do not come back: byte 1 gives ☺, which the reverse lookup answers with
    // -1.
    if (b >= 0x20 && b != 0x7F) {
      EXPECT_EQ(UnicodeToCp437(u), b) << "byte " << b;
    }
  }
}

TEST(Cp437, KeyboardCharactersOutsideCp437AreRefused) {
  struct Case {
    char32_t typed;
    int byte;
  };
  // The reverse lookup is wider than the forward table: 0xE1 is drawn as ß, yet a typed β gives
  // 0xE1 too.
  const std::vector<Case> cases = {
      {U'é', 0x82}, {U'«', 0xAE}, {U'β', 0xE1}, {U'€', -1},
      {U'ā', -1},   {U'↑', -1},   {U'☺', -1},   {0x1F600, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnicodeToCp437(c.typed), c.byte) << "U+" << std::hex << uint32_t(c.typed);
  }
}

TEST(Cp437, AsciiStandIns) {
  EXPECT_EQ(Cp437ToAscii(0xC9), '+');  // ╔
  EXPECT_EQ(Cp437ToAscii(0xCD), '-');  // ═
  EXPECT_EQ(Cp437ToAscii(0xBA), '|');  // ║
  EXPECT_EQ(Cp437ToAscii(0xB0), '#');  // ░
  EXPECT_EQ(Cp437ToAscii(0x82), 'e');  // é
  EXPECT_EQ(Cp437ToAscii('Q'), 'Q');
}

TEST(Cp437, AlternateCharacterSet) {
  struct Case {
    uint8_t byte;
    char acs;
  };
  // Single and double forms share a letter, as 0xC4 and 0xCD both give 'q'. The character '0' is a
  // block, while the number 0 means the byte has no letter.
  const std::vector<Case> cases = {
      {0xB0, 'a'}, {0xB2, 'a'}, {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'}, {0xDA, 'l'},
      {0xC9, 'l'}, {0xBF, 'k'}, {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD9, 'j'}, {0xBC, 'j'},
      {0xC3, 't'}, {0xCC, 't'}, {0xB4, 'u'}, {0xB9, 'u'}, {0xC2, 'w'}, {0xCB, 'w'}, {0xC1, 'v'},
      {0xCA, 'v'}, {0xC5, 'n'}, {0xCE, 'n'}, {0xDB, '0'}, {0xDC, '0'}, {0xDF, '0'}, {0x18, '-'},
      {0x19, '.'}, {0x1A, '+'}, {0x1B, ','}, {0x1E, '-'}, {0x1F, '.'}, {0xF8, 'f'}, {'A', 0},
      {0xF0, 0},   {0x82, 0},   {0xAE, 0},   {0xE0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToAcs(c.byte), c.acs) << "byte " << int(c.byte);
}

TEST(Cp437, LinuxTextIsReadAsUtf8AndTurnedIntoCp437) {
  struct Case {
    const char* what;
    std::string text;
    bool ok, decoded;
    std::string cp437, missing;
  };
  // The literals are split after \x80 because a hex escape takes every hex digit that follows, so
  // the A and F would join it. Raw text succeeds with decoded false; a missing character fails
  // with decoded true and an empty text, even after convertible letters such as WORK.
  const std::vector<Case> cases = {
      {"ASCII as it is", "/WORK -T10 C:\\TAV", true, true, "/WORK -T10 C:\\TAV", ""},
      {"CP437 letters as tav --list prints them", "\u00C7AF\u00C9IG4", true, true,
       "\x80" "AF\x90" "IG4", ""},
      {"a box line and a Greek letter", "\u2500\u03C0", true, true, "\xC4\xE3", ""},
      {"raw CP437 bytes, not UTF-8, as they are", "\x80" "AF\x90" "IG4", true, false,
       "\x80" "AF\x90" "IG4", ""},
      {"a sequence cut short is raw", "AB\xC3", true, false, "AB\xC3", ""},
      {"an overlong slash is raw, never a slash", "\xC0\xAF", true, false, "\xC0\xAF", ""},
      {"a surrogate is raw", "\xED\xA0\x80", true, false, "\xED\xA0\x80", ""},
      {"a letter CP437 lacks", "\u0141\u00D3D\u0179", false, true, "", "\u0141"},
      {"an emoji", "WORK\U0001F600", false, true, "", "\U0001F600"},
      {"a screen glyph of the control range is no character of a name", "A\u263A", false,
       true, "", "\u263A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cp437Text out;
    EXPECT_EQ(LinuxTextToCp437(c.text, &out), c.ok);
    EXPECT_EQ(out.decoded, c.decoded);
    EXPECT_EQ(out.text, c.cp437);
    EXPECT_EQ(out.missing, c.missing);
  }
}

}  // namespace
}  // namespace bv
