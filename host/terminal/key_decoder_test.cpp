/*
 * Feeds DecodeKey byte strings from tables and checks how many bytes a call takes and which key,
 * if any, it returns. Together the tests pin down what a caller's read loop relies on: a whole
 * sequence is decided at once, a possible prefix takes 0 bytes until `final` is set, and unknown
 * input is taken without giving a key. Keys are compared through their Show text rather than
 * directly, so a missing key compares like any other value and a failure prints readable numbers.
 */
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv {
namespace {

// Makes control and high bytes visible in failure messages: the input ESC [ A prints as \e[A, and
// 0xC3 as \xC3. The loop variable is unsigned so that a high byte does not turn negative and print
// as more than two hex digits.
std::string Show(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Both fields are printed as numbers, so the letter q shows as 113 and a control character cannot
// garble the message. A plain DosKey converts to the optional parameter, which lets expected keys
// be passed without wrapping.
std::string Show(const std::optional<DosKey>& key) {
  if (!key) return "(none)";
  return std::to_string(key->ch) + " " + std::to_string(key->scan);
}

// The terminal name only labels failures. The expected byte count is not stored, because it is the
// length of `bytes`.
struct Case {
  const char* terminal;
  std::string bytes;
  DosKey key;
};

// Every sequence is complete: it decodes at once, without waiting for the escape delay, and
// takes all its bytes.
TEST(KeyDecoder, SequencesOfTheTerminals) {
  // Some literals are split after \x1b because a hex escape swallows every hex digit that follows:
  // "\x1ba" would be a single escape, while "\x1bx" needs no split. The last row is decoded with
  // UTF-8 on: 0xC1 can never begin a valid UTF-8 character, so it is read as the meta bit over
  // 0x41, the letter A.
  const std::vector<Case> cases = {
      // xterm (normal and application cursor mode, PC-style function keys).
      {"xterm", "\x1b[A", Extended(72)},
      {"xterm", "\x1b[B", Extended(80)},
      {"xterm", "\x1b[D", Extended(75)},
      {"xterm", "\x1b[C", Extended(77)},
      {"xterm", "\x1bOA", Extended(72)},
      {"xterm", "\x1bOB", Extended(80)},
      {"xterm", "\x1bOD", Extended(75)},
      {"xterm", "\x1bOC", Extended(77)},
      {"xterm", "\x1b[H", Extended(71)},
      {"xterm", "\x1b[F", Extended(79)},
      {"xterm", "\x1bOH", Extended(71)},
      {"xterm", "\x1bOF", Extended(79)},
      {"xterm", "\x1b[2~", Extended(82)},
      {"xterm", "\x1b[3~", Extended(83)},
      {"xterm", "\x1b[5~", Extended(73)},
      {"xterm", "\x1b[6~", Extended(81)},
      {"xterm", "\x1bOP", Extended(59)},
      {"xterm", "\x1bOQ", Extended(60)},
      {"xterm", "\x1bOR", Extended(61)},
      {"xterm", "\x1bOS", Extended(62)},
      {"xterm", "\x1b[15~", Extended(63)},
      {"xterm", "\x1b[17~", Extended(64)},
      {"xterm", "\x1b[18~", Extended(65)},
      {"xterm", "\x1b[19~", Extended(66)},
      {"xterm", "\x1b[20~", Extended(67)},
      {"xterm", "\x1b[21~", Extended(68)},
      {"xterm", "\x1b[23~", Extended(133)},
      {"xterm", "\x1b[24~", Extended(134)},
      // xterm modifier forms: 2 Shift, 3 Alt, 5 Ctrl.
      {"xterm Shift-F1", "\x1b[1;2P", Extended(84)},
      {"xterm Ctrl-F1", "\x1b[1;5P", Extended(94)},
      {"xterm Alt-F1", "\x1b[1;3P", Extended(104)},
      {"xterm Shift-F5", "\x1b[15;2~", Extended(88)},
      {"xterm Ctrl-F10", "\x1b[21;5~", Extended(103)},
      {"xterm Shift-F11", "\x1b[23;2~", Extended(135)},
      {"xterm Shift-F12", "\x1b[24;2~", Extended(136)},
      {"xterm Ctrl-F12", "\x1b[24;5~", Extended(138)},
      {"xterm Alt-F12", "\x1b[24;3~", Extended(140)},
      {"xterm Ctrl-Shift-F2", "\x1b[1;6Q", Extended(95)},
      {"xterm old Shift-F1", "\x1bO2P", Extended(84)},
      {"xterm Ctrl-Left", "\x1b[1;5D", Extended(115)},
      {"xterm Ctrl-Right", "\x1b[1;5C", Extended(116)},
      {"xterm Ctrl-Home", "\x1b[1;5H", Extended(119)},
      {"xterm Ctrl-End", "\x1b[1;5F", Extended(117)},
      {"xterm Ctrl-PgUp", "\x1b[5;5~", Extended(132)},
      {"xterm Ctrl-PgDn", "\x1b[6;5~", Extended(118)},
      {"xterm Shift-Up", "\x1b[1;2A", Extended(72)},
      {"xterm Alt-Down", "\x1b[1;3B", Extended(160)},
      {"xterm Shift-Tab", "\x1b[Z", Extended(15)},
      {"xterm keypad Enter", "\x1bOM", Ordinary(13)},
      {"xterm keypad 7", "\x1bOw", Ordinary('7')},
      // VT220 and the Linux console.
      {"vt220", "\x1b[1~", Extended(71)},
      {"vt220", "\x1b[4~", Extended(79)},
      {"vt220", "\x1b[11~", Extended(59)},
      {"vt220", "\x1b[12~", Extended(60)},
      {"vt220", "\x1b[13~", Extended(61)},
      {"vt220", "\x1b[14~", Extended(62)},
      {"linux", "\x1b[[A", Extended(59)},
      {"linux", "\x1b[[B", Extended(60)},
      {"linux", "\x1b[[C", Extended(61)},
      {"linux", "\x1b[[D", Extended(62)},
      {"linux", "\x1b[[E", Extended(63)},
      {"linux Shift-F3", "\x1b[25~", Extended(86)},
      {"linux Shift-F10", "\x1b[34~", Extended(93)},
      // tmux and screen.
      {"tmux", "\x1b[1~", Extended(71)},
      {"tmux", "\x1b[4~", Extended(79)},
      {"tmux", "\x1bOP", Extended(59)},
      {"tmux", "\x1b[21~", Extended(68)},
      {"tmux", "\x1b[24~", Extended(134)},
      {"tmux Alt-Up", "\x1b\x1b[A", Extended(152)},
      {"tmux Alt-PgDn", "\x1b\x1b[6~", Extended(161)},
      // rxvt.
      {"rxvt", "\x1b[7~", Extended(71)},
      {"rxvt", "\x1b[8~", Extended(79)},
      {"rxvt Ctrl-Left", "\x1bOd", Extended(115)},
      {"rxvt Shift-Up", "\x1b[a", Extended(72)},
      // Alt + a key as ESC and the key.
      {"Alt-A",
       "\x1b"
       "a",
       Extended(30)},
      {"Alt-A (capital)",
       "\x1b"
       "A",
       Extended(30)},
      {"Alt-C",
       "\x1b"
       "c",
       Extended(46)},
      {"Alt-X", "\x1bx", Extended(45)},
      {"Alt-Q", "\x1bq", Extended(16)},
      {"Alt-M", "\x1bm", Extended(50)},
      {"Alt-L", "\x1bl", Extended(38)},
      {"Alt-1",
       "\x1b"
       "1",
       Extended(120)},
      {"Alt-0",
       "\x1b"
       "0",
       Extended(129)},
      {"Alt-Enter", "\x1b\r", Extended(28)},
      // Ordinary keys.
      {"Enter", "\r", Ordinary(13)},
      {"Backspace DEL", "\x7f", Ordinary(8)},
      {"Backspace BS", "\x08", Ordinary(8)},
      {"Tab", "\t", Ordinary(9)},
      {"Ctrl-C", "\x03", Ordinary(3)},
      {"letter", "q", Ordinary('q')},
      {"blank", " ", Ordinary(' ')},
      {"UTF-8 e acute", "\xc3\xa9", Ordinary(0x82)},
      {"UTF-8 guillemet", "\xc2\xab", Ordinary(0xAE)},
      {"UTF-8 shade", "\xe2\x96\x91", Ordinary(0xB0)},
      {"UTF-8 pound", "\xc2\xa3", Ordinary(0x9C)},
      {"meta bit Alt-A", "\xc1", Extended(30)},
  };
  for (const Case& c : cases) {
    // The byte after the sequence must be left alone.
    const std::string input = c.bytes + "z";
    // With `final` false, a sequence wrongly taken for a prefix would give 0 consumed bytes and
    // fail the next check.
    KeyDecoding d = DecodeKey(input, false);
    EXPECT_EQ(d.consumed, c.bytes.size()) << c.terminal << " " << Show(c.bytes);
    EXPECT_EQ(Show(d.key), Show(c.key)) << c.terminal << " " << Show(c.bytes);
  }
}

// Bytes that may begin a longer key wait for the rest; when the escape delay has passed
// they are decided as they stand.
TEST(KeyDecoder, UnfinishedInputWaitsThenDecides) {
  // The last two fields describe only the second call, made with `final` set; the first call must
  // give 0 bytes and no key for every row.
  struct Partial {
    std::string bytes;
    size_t consumedAtDelay;
    std::optional<DosKey> keyAtDelay;
  };
  // The counts at the delay differ on purpose. A cut sequence such as ESC [ 1 goes as a whole, 3
  // bytes, so its tail is not read as typed text. Two ESC bytes give up only the first, and the
  // second stays for the next call. A broken UTF-8 character also loses just its first byte.
  const std::vector<Partial> cases = {
      {"\x1b", 1, Ordinary(27)},    // Esc alone
      {"\x1b[", 2, Extended(26)},   // Alt-[ typed by hand
      {"\x1bO", 2, Extended(24)},   // Alt-O
      {"\x1b[1", 3, std::nullopt},  // a sequence cut short is dropped
      {"\x1b[1;5", 5, std::nullopt}, {"\x1b[[", 3, std::nullopt},
      {"\x1b\x1b", 1, Ordinary(27)},  // two Esc keys: the first one now
      {"\xc3", 1, std::nullopt},      // half a UTF-8 character
      {"\xe2\x96", 1, std::nullopt},
  };
  for (const Partial& c : cases) {
    KeyDecoding early = DecodeKey(c.bytes, false);
    EXPECT_EQ(early.consumed, 0u) << Show(c.bytes);
    EXPECT_FALSE(early.key.has_value()) << Show(c.bytes);
    // The same bytes again, now with the delay passed: the count must be above 0, or a caller that
    // erases `consumed` bytes would loop for ever.
    KeyDecoding late = DecodeKey(c.bytes, true);
    EXPECT_EQ(late.consumed, c.consumedAtDelay) << Show(c.bytes);
    EXPECT_EQ(Show(late.key), Show(c.keyAtDelay)) << Show(c.bytes);
  }
}

TEST(KeyDecoder, UnknownInputIsDroppedWhole) {
  struct Dropped {
    std::string bytes;
    size_t consumed;
  };
  // Counts are written out by hand: ESC [ ? 1 ; 2 c is 7 bytes. The overlong row spells character
  // 0 in three bytes, and must give no key rather than a NUL.
  const std::vector<Dropped> cases = {
      {"\x1b[99~", 5},          // no such key
      {"\x1b[E", 3},            // keypad 5
      {"\x1b[?1;2c", 7},        // a device attribute answer
      {"\x1b[200~", 6},         // bracketed paste mark
      {"\x1b[I", 3},            // focus in
      {"\xe2\x82\xac", 3},      // the euro sign: not in code page 437
      {"\xf0\x9f\x98\x80", 4},  // an emoji
      {"\xe0\x80\x80", 3},      // an overlong encoding
  };
  for (const Dropped& c : cases) {
    // The added z would show up as an extra consumed byte if the decoder ran past the end of the
    // unknown sequence.
    KeyDecoding d = DecodeKey(c.bytes + "z", false);
    EXPECT_EQ(d.consumed, c.consumed) << Show(c.bytes);
    EXPECT_FALSE(d.key.has_value()) << Show(c.bytes) << " gave " << Show(d.key);
  }
}

TEST(KeyDecoder, EscFollowedByAnotherKeyIsEscThenThatKey) {
  // An Esc typed just before a character CP437 has no Alt code for.
  KeyDecoding d = DecodeKey("\x1b\x1b[A", false);  // Alt-Up, as above
  EXPECT_EQ(Show(d.key), Show(Extended(152)));
  // ESC before Ctrl-C makes no Alt key, so only the ESC is taken and 0x03 is left for the next
  // call. No delay is needed, since the following byte is already there.
  d = DecodeKey("\x1b\x03", false);
  EXPECT_EQ(d.consumed, 1u);
  EXPECT_EQ(Show(d.key), Show(Ordinary(27)));
  // The same with a two-byte character: both of its bytes must stay in the input.
  d = DecodeKey("\x1b\xc3\xa9", false);
  EXPECT_EQ(d.consumed, 1u);
  EXPECT_EQ(Show(d.key), Show(Ordinary(27)));
}

TEST(KeyDecoder, EightBitTerminalsSendAltWithTheMetaBit) {
  struct Meta {
    uint8_t byte;
    std::optional<DosKey> key;
  };
  // With UTF-8 off, bytes that would otherwise begin a longer character are decided at once: 0x80
  // | 'C' is 0xC3, which waits for more in the UTF-8 test above. 0xA1, the meta bit over '!', is
  // taken but makes no key.
  const std::vector<Meta> cases = {
      {0x80 | 'a', Extended(30)},
      {0x80 | 'x', Extended(45)},
      {0x80 | 'C', Extended(46)},
      {0x80 | '!', std::nullopt},
  };
  for (const Meta& c : cases) {
    std::string bytes(1, static_cast<char>(c.byte));
    KeyDecoding d = DecodeKey(bytes, false, /*utf8=*/false);
    EXPECT_EQ(d.consumed, 1u);
    // The cast prints the byte as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(Show(d.key), Show(c.key)) << int(c.byte);
  }
}

}  // namespace
}  // namespace bv
