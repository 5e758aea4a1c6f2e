// host-probe: a test program of the host layer that ends in the way its arguments ask, so
// the end-to-end tests can watch what the terminal and the exit status show afterwards.
//   host-probe end N          draws a screen, ends with exit code N
//   host-probe fail N         draws a screen, ends with the run-time error report N
//   host-probe failread NAME  the same for the failure to read the DOS file NAME
//   host-probe restart warm|cold
//   host-probe wait           draws a screen and waits for a key (then ends with 0)
//   host-probe run PROGRAM [TAIL]   starts the DOS path PROGRAM with the cursor at row 5 and
//                             shows the result code
//   host-probe runimage PROGRAM [TAIL]  the same with drive C: handed to programs as a disk
//                             image's files are (host copies)
//   host-probe colours        shows the colour display and a row of every attribute
//   host-probe poll MS        a benchmark: polls the keyboard for MS milliseconds the way the
//                             main screen's clock does and shows the polls and the CPU time
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "host/process/program_end.h"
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

void Put(bv::TextGrid& grid, int row, int column, const std::string& text, uint8_t attr = 7) {
  for (size_t i = 0; i < text.size(); ++i) {
    grid.At(row, column + static_cast<int>(i)) = bv::Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

void Probe(bv::Host& host, int argc, char** argv) {
  OwnGrid own(host);
  bv::TextGrid& grid = own.grid;
  std::string mode = argc > 1 ? argv[1] : "wait";
  std::string argument = argc > 2 ? argv[2] : "";
  Put(grid, 1, 1, "Host probe: " + mode);
  // The corners and the CP437 glyphs, so the tests see the whole grid and its characters.
  Put(grid, 2, 1, "\xAE\xD9 \xB0 \xF0 \x18\x19\x1E\x1F \xC9\xCD\xBB");
  Put(grid, 25, 75, "END25");
  grid.cursorRow = 4;
  grid.cursorColumn = 1;

  if (mode == "end") bv::EndProgram(std::atoi(argument.c_str()));
  if (mode == "fail" || mode == "failread") {
    Put(grid, 3, 1, "Failing now");
    // What the report must not run into: rows full of the screen under it.
    for (int row = 5; row <= 7; ++row) Put(grid, row, 1, std::string(80, '\xB0'));
    grid.cursorColumn = 12;
    if (mode == "fail") bv::RunError(std::atoi(argument.c_str()));
    std::vector<uint8_t> bytes;
    bv::Check(host.Disk().ReadFile(argument, &bytes));
  }
  if (mode == "restart") throw bv::RestartRequest{argument == "cold"};
  if (mode == "runimage") {
    TreatAsImageDrive(host.Disk(), 'C');
    mode = "run";
  }
  if (mode == "run") {
    std::string tail;
    for (int i = 3; i < argc; ++i) tail += std::string(" ") + argv[i];
    // Drawn but not yet shown, as the cache flush does: the program must find this screen in
    // the terminal and write from row 5 on.
    Put(grid, 3, 1, "Starting the program");
    grid.cursorRow = 5;
    grid.cursorColumn = 1;
    int result = host.RunProgram(argument, tail);
    Put(grid, 3, 1, std::string(20, ' '));
    Put(grid, 3, 1, "RUN RESULT " + std::to_string(result));
    host.ReadKey();
    return;
  }
  if (mode == "colours") {
    Put(grid, 3, 1, host.ColourDisplay() ? "COLOUR DISPLAY" : "MONOCHROME DISPLAY");
    for (int a = 0; a < 256; ++a) {
      grid.At(5 + a / 64, 1 + a % 64) = bv::Cell{'X', static_cast<uint8_t>(a)};
    }
    host.ReadKey();
    return;
  }
  if (mode == "poll") {
    const int milliseconds = std::atoi(argument.c_str());
    struct timespec wall0, cpu0, wall1, cpu1;
    clock_gettime(CLOCK_MONOTONIC, &wall0);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    int polls = 0;
    double elapsed = 0;
    while (elapsed < milliseconds) {
      if (host.KeyWaiting()) host.ReadKey();
      ++polls;
      clock_gettime(CLOCK_MONOTONIC, &wall1);
      elapsed = (wall1.tv_sec - wall0.tv_sec) * 1e3 + (wall1.tv_nsec - wall0.tv_nsec) / 1e6;
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    double cpu = (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
    char text[80];
    std::snprintf(text, sizeof text, "POLLS %d WALL %.0f ms CPU %.1f ms (%.2f %%)", polls, elapsed,
                  cpu, 100 * cpu / elapsed);
    Put(grid, 3, 1, text);
    host.ReadKey();
    return;
  }
  Put(grid, 3, 1, "Waiting for a key");
  grid.cursorRow = 3;
  grid.cursorColumn = 18;
  bv::DosKey key = host.ReadKey();
  Put(grid, 4, 1, "Got " + std::to_string(key.ch) + " " + std::to_string(key.scan));
  grid.cursorRow = 5;
}

}  // namespace

int main(int argc, char** argv) {
  return bv::RunOnRealHost(argc, argv, [&](bv::Host& host) { Probe(host, argc, argv); });
}
