// Fuzzes the text-line reader: any bytes as a stored file. Every line it gives back holds at
// most 255 characters and no line end or end-of-text character, and writing the lines out and
// reading them again gives the same lines.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/disk/dos_disk.h"
#include "tests/fuzz/fuzz_scratch_fixture.h"

namespace {

struct Machine {
  std::string root;
  bv::DosDisk* disk = nullptr;
  Machine() {
    root = MakeFuzzScratch("lines");
    disk = new bv::DosDisk("C=" + root, root);
  }
};

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "text line reader: %s\n", what);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine machine;
  bv::DosDisk& disk = *machine.disk;
  const std::vector<uint8_t> bytes(data, data + size);
  Require(disk.ReplaceFile("C:\\FILE.A01", bytes) == 0, "the file could not be written");

  std::vector<std::string> lines;
  Require(disk.ReadTextLines("C:\\FILE.A01", &lines) == 0, "an existing file did not read");
  size_t lineEnds = 0;
  for (uint8_t c : bytes) lineEnds += (c == '\r' || c == '\n') ? 1 : 0;
  Require(lines.size() <= lineEnds + 1, "more lines than line ends");
  for (const std::string& line : lines) {
    Require(line.size() <= 255, "a line longer than 255 characters");
    for (char c : line) {
      Require(c != '\r' && c != '\n' && c != 26, "a line end or character 26 inside a line");
    }
  }

  Require(disk.WriteTextLines("C:\\FILE.C01", lines) == 0, "the lines could not be written");
  std::vector<std::string> again;
  Require(disk.ReadTextLines("C:\\FILE.C01", &again) == 0, "the written file did not read");
  Require(again == lines, "lines written and read again differ");
  return 0;
}
