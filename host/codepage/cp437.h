// Code page 437, the character set of the DOS screen and of every text the programs keep,
// and its translation to Unicode for the terminal and back for keyboard input.
#pragma once

#include <cstdint>
#include <string>

namespace bv {

// The Unicode character a CP437 byte is drawn as. The control range has its screen glyphs
// (1 is ☺, 24 ↑, 30 ▲ ...), 0 is drawn blank, 127 is ⌂, 255 a no-break space.
char32_t Cp437ToUnicode(uint8_t ch);

// The same character as UTF-8.
std::string Cp437ToUtf8(uint8_t ch);

// A text for a Linux pipe or terminal: ASCII bytes (the control characters too) as they are,
// characters 128 to 255 as their UTF-8.
std::string Cp437TextToUtf8(const std::string& text);

// A plain ASCII stand-in for terminals that cannot show Unicode: box lines become + - |,
// shades and blocks #, accented letters their base letter.
char Cp437ToAscii(uint8_t ch);

// The character of the terminal's alternate character set (in the VT100 letters of terminfo's
// acsc: 'q' a horizontal line, 'a' a shade, '0' a block, '-' an up arrow) that draws a CP437
// line, corner, shade, block, arrow or symbol in a terminal that cannot show Unicode; 0 when
// the byte has none. Double lines are drawn single.
char Cp437ToAcs(uint8_t ch);

// The CP437 byte of a Unicode character typed on the keyboard, or -1 when CP437 has none.
// Printable ASCII is itself; the glyphs of the control range are not keys and give -1.
int UnicodeToCp437(char32_t c);

// A text from the Linux side (an argument, a setting) as the DOS programs read it. Text that is
// valid UTF-8 is taken character by character: ASCII as it is, every other character as its
// CP437 byte. Text that is not valid UTF-8 is taken as it is, as raw CP437 bytes (so a name
// typed as the bytes DOS keeps still names its file). False when a character of valid UTF-8
// has no CP437 form; `missing` then holds that character in UTF-8.
struct Cp437Text {
  std::string text;      // the CP437 bytes
  bool decoded = false;  // the text was valid UTF-8 and has been converted
  std::string missing;   // the first character without a CP437 form, as UTF-8
};
bool LinuxTextToCp437(const std::string& text, Cp437Text* out);

}  // namespace bv
