// A test program, not shipped: shows for every key read through the command reader the key as
// it arrived and the CommandCode it left, so an end-to-end test can check in a real terminal
// that function keys, cursor keys and Alt combinations come through as TAV sees them.
// Capital Q ends it.
#include <cstdio>
#include <string>

#include "host/real_host.h"
#include "screen/command_input.h"
#include "screen/screen.h"

namespace {

std::string Line(int count, bv::DosKey key, int code) {
  char text[80];
  std::snprintf(text, sizeof text, "Keys read: %d  Key: %s %3d  CommandCode: %2d  ", count,
                key.Extended() ? "extended" : "ordinary", key.Extended() ? key.scan : key.ch, code);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  return bv::RunOnRealHost(argc, argv, [](bv::Host& host) {
    bv::Screen screen(host);
    bv::StartScreenLibrary(screen);
    bv::StartScreen(screen);
    bv::WriteAt(screen, 1, 1, bv::Pair(screen, 21), "Command echo. Press keys; Q ends.");
    bv::WriteAt(screen, 3, 1, bv::Pair(screen, 21), "Keys read: 0");
    int count = 0;
    for (;;) {
      // Polls as the main screen does, so that the non-spinning key test is exercised too.
      const bv::DosKey key = bv::ReadCommandWhile(screen, [] {});
      if (key == bv::Ordinary('Q')) break;
      ++count;
      bv::WriteAt(screen, 3, 1, bv::Pair(screen, 21), Line(count, key, screen.CommandCode));
      bv::PlaceCursor(screen, 5, 1);
    }
  });
}
