/*
 * Expands terminfo strings through tputs into fixed buffers and writes them with plain write
 * calls, bypassing curses' output buffer. Expansion goes through one shared pointer, while writing
 * needs only the finished bytes.
 */
#include "host/terminal/terminfo_string.h"

#include <curses.h>
#include <errno.h>
#include <term.h>
#include <unistd.h>

namespace bv {

namespace {

// tputs hands each byte to a function of one argument; this is where it goes.
struct Expansion {
  char* bytes;
  size_t room;
  size_t* length;
};
// Set only while tputs runs, so expansions must not overlap or nest.
Expansion* gExpansion = nullptr;

int TakeByte(int c) {
  // Bytes beyond the room are dropped; length counts those stored.
  if (gExpansion != nullptr && *gExpansion->length < gExpansion->room) {
    gExpansion->bytes[(*gExpansion->length)++] = static_cast<char>(c);
  }
  return c;
}

}  // namespace

bool HasCapability(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<const char*>(-1) && cap[0] != '\0';
}

void ExpandCapability(const char* cap, char* bytes, size_t room, size_t* length) {
  if (!HasCapability(cap)) return;
  Expansion expansion{bytes, room, length};
  gExpansion = &expansion;
  tputs(cap, 1, TakeByte);
  gExpansion = nullptr;
}

// Adds after the bytes already there: with 40 of 48 used, 8 more fit. Reset length to start over.
void AppendCapability(const char* cap, Capability* into) {
  ExpandCapability(cap, into->bytes, sizeof into->bytes, &into->length);
}

void WriteToTerminal(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // A short write continues with the remainder.
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void WriteToTerminal(const Capability& capability) {
  WriteToTerminal(capability.bytes, capability.length);
}

void SendCapability(const char* cap) {
  Capability c;
  AppendCapability(cap, &c);
  WriteToTerminal(c);
}

}  // namespace bv
