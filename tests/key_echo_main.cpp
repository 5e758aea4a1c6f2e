// key-echo: a test program of the host layer. It runs on the real machine and shows every
// key it reads as "#n KEY ch scan" (the DOS character and scan code), one key a row, until
// it reads the ordinary key q. The end-to-end tests drive it through tmux.
#include <cstdio>
#include <string>

#include "host/real_host.h"

namespace {

// The program's screen grid, handed back to the host when it goes (the host keeps the last
// screen for the terminal after the program has ended), as the screen library does.
struct OwnGrid {
  explicit OwnGrid(bv::Host& h) : host(h) { host.AttachGrid(&grid); }
  ~OwnGrid() { host.DetachGrid(&grid); }
  bv::Host& host;
  bv::TextGrid grid;
};

void Put(bv::TextGrid& grid, int row, const std::string& text) {
  for (int column = 1; column <= bv::kScreenColumns; ++column) {
    size_t i = static_cast<size_t>(column - 1);
    grid.At(row, column) = bv::Cell{static_cast<uint8_t>(i < text.size() ? text[i] : ' '), 0x07};
  }
}

void EchoKeys(bv::Host& host) {
  OwnGrid own(host);
  bv::TextGrid& grid = own.grid;
  Put(grid, 1, "Key echo: press keys, q ends.");
  int count = 0;
  for (;;) {
    bv::DosKey key = host.ReadKey();
    ++count;
    char line[64];
    std::snprintf(line, sizeof line, "#%d KEY %d %d", count, key.ch, key.scan);
    int row = 2 + (count - 1) % (bv::kScreenRows - 2);
    Put(grid, row, line);
    Put(grid, row + 1 > bv::kScreenRows - 1 ? 2 : row + 1, "");
    grid.cursorRow = row;
    grid.cursorColumn = 1;
    if (key == bv::Ordinary('q')) break;
  }
  Put(grid, bv::kScreenRows, "Bye.");
  grid.cursorRow = bv::kScreenRows;
  grid.cursorColumn = 5;
}

}  // namespace

int main(int argc, char** argv) { return bv::RunOnRealHost(argc, argv, EchoKeys); }
