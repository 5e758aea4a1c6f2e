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
  // 0x7F stays a plain byte in a text, though as a single screen character it becomes U+2302.
  EXPECT_EQ(Cp437TextToUtf8("DEVICE=C:\\DOS\tX\x7F"), "DEVICE=C:\\DOS\tX\x7F");
  EXPECT_EQ(Cp437TextToUtf8("Men\x81 \xAE\xD9 \xFF"), "Men\u00FC \u00AB\u2518 \u00A0");
  // The length is given because the literal alone would end at its zero byte and leave just "a" to
  // test.
  EXPECT_EQ(Cp437TextToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndTheUpperHalfRoundTrips) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0 is drawn as a space, the glyph of byte 0x20, and would count as a
  // duplicate.
  for (int b = 1; b < 256; ++b) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " shares its glyph";
    EXPECT_NE(Cp437ToAscii(static_cast<uint8_t>(b)), '\0') << "byte " << b;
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
  // β gives 0xE1 although that byte is drawn as ß, which must give 0xE1 too in the round trip
  // above. 0x1F600 does not fit in 16 bits; cut short it would be looked up as 0xF600.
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
  // Single and double lines share a letter, as 0xC4 and 0xCD share 'q'.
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

}  // namespace
}  // namespace bv
