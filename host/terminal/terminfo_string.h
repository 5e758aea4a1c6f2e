// Terminfo strings as the terminal library sends them: tputs works out their padding
// ("$<5>" in the cursor movement of a VT100) instead of writing it out. They are written
// straight to the terminal, outside curses' own output, where curses is not in use (before it
// starts, after it ends, between a child's turns) or cannot be (in a signal handler).
#pragma once

#include <cstddef>

namespace bv {

// True for a string capability the terminal has (tigetstr answered neither null nor -1, and
// the string is not empty).
bool HasCapability(const char* cap);

// Appends `cap` as tputs sends it to bytes[*length ...], at most `room` bytes in all; nothing
// when the terminal lacks it.
void ExpandCapability(const char* cap, char* bytes, size_t room, size_t* length);

// A terminfo string worked out as tputs sends it, in fixed room, so that a signal handler can
// write it.
struct Capability {
  char bytes[48];
  size_t length = 0;
};

// Appends `cap` to `into` as tputs sends it.
void AppendCapability(const char* cap, Capability* into);

// Writes bytes to standard output at once, all of them unless the terminal is gone. Safe in a
// signal handler.
void WriteToTerminal(const char* bytes, size_t length);
void WriteToTerminal(const Capability& capability);

// Sends a terminfo string to the terminal at once, outside curses' own output (which is
// flushed before, or not in use any more).
void SendCapability(const char* cap);

}  // namespace bv
