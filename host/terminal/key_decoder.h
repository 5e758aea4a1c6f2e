// The keyboard as a terminal reports it: bytes (ordinary keys, UTF-8 characters and the
// escape sequences of the cursor, editing and function keys) turned into the keys a PC
// keyboard delivers. Knows the sequences of xterm and its descendants, the VT220 and the
// Linux console, rxvt, and tmux / screen, with the xterm modifier forms for Shift, Ctrl and
// Alt; Alt + a key also arrives as ESC followed by the key, or with the meta bit set.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "host/terminal/dos_key.h"

namespace bv {

// How the keyboards wait around the decoder: the key test waits up to this long for a key,
// and the rest of an escape sequence may take this long to arrive before a lone ESC counts
// as the Esc key.
inline constexpr int kKeyTestMilliseconds = 50;
inline constexpr int kEscapeDelayMilliseconds = 25;

struct KeyDecoding {
  // Bytes taken from the front of the input; 0 when they may be the start of a longer
  // sequence and the caller should wait a little for the rest.
  size_t consumed = 0;
  // The key they make; empty when they make no key this system knows (a sequence of an
  // unknown key, a character code page 437 lacks): the bytes are dropped.
  std::optional<DosKey> key;
};

// Decodes the first key of `bytes`. `final` says that no more bytes are coming soon (the
// escape delay has passed), so a lone ESC is the Esc key and an unfinished sequence is
// decided as it stands. `utf8` says that the terminal sends characters as UTF-8; otherwise
// a byte with the high bit set is the meta bit over an ASCII key (Alt + key).
KeyDecoding DecodeKey(std::string_view bytes, bool final, bool utf8 = true);

}  // namespace bv
