#include "host/terminal/terminfo_string.h"

#include <curses.h>
#include <term.h>

namespace bv {

namespace {

// tputs hands each byte to a function of one argument; this is where it goes.
struct Expansion {
  char* bytes;
  size_t room;
  size_t* length;
};
Expansion* gExpansion = nullptr;

int TakeByte(int c) {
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

}  // namespace bv
