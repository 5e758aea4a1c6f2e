// Terminfo strings as the terminal library sends them: tputs works out their padding
// ("$<5>" in the cursor movement of a VT100) instead of writing it out.
#pragma once

#include <cstddef>

namespace bv {

// True for a string capability the terminal has (tigetstr answered neither null nor -1, and
// the string is not empty).
bool HasCapability(const char* cap);

// Appends `cap` as tputs sends it to bytes[*length ...], at most `room` bytes in all; nothing
// when the terminal lacks it.
void ExpandCapability(const char* cap, char* bytes, size_t room, size_t* length);

}  // namespace bv
