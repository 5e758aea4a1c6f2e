// Fuzzes the DOS path resolver and the directory search: any text as a DOS path (a second
// text after a byte FFh as a file name to match). Whatever the text, a path that resolves
// names a host file inside one of the mapped drives (or the null device), a path holding a control
// character names nothing, and the current directory stays one the resolver finds again.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "host/disk/dos_disk.h"
#include "tests/fuzz/fuzz_scratch_fixture.h"

namespace {

struct Machine {
  std::string root;
  bv::DosDisk* disk = nullptr;
  Machine() {
    root = MakeFuzzScratch("path");
    for (const char* dir : {"/c", "/c/TAV", "/c/dos", "/c/Dos", "/d", "/d/SUB", "/z"}) {
      mkdir((root + dir).c_str(), 0755);
    }
    for (const char* file : {"/c/AUTOEXEC.BAT", "/c/config.sys", "/c/TAV/TAV.CFG",
                             "/c/dos/EDIT.COM", "/d/SUB/README", "/d/a b.txt", "/z/NANO"}) {
      std::ofstream(root + file) << "x";
    }
    disk = new bv::DosDisk("C=" + root + "/c;D=" + root + "/d;Z=" + root + "/z", root + "/c/TAV");
  }
};

void Require(bool condition, const std::string& what, const std::string& path) {
  if (!condition) {
    std::fprintf(stderr, "DOS path resolver: %s (path \"%s\")\n", what.c_str(), path.c_str());
    abort();
  }
}

bool HoldsControlCharacter(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 32) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine machine;
  bv::DosDisk& disk = *machine.disk;
  std::string path(reinterpret_cast<const char*>(data), size);
  std::string name;
  if (size_t cut = path.find('\xff'); cut != std::string::npos) {
    name = path.substr(cut + 1);
    path.resize(cut);
  }

  std::string host;
  const int resolved = disk.ToHostPath(path, &host);
  if (resolved == 0) {
    // NUL is the null device DOS has in every directory.
    Require(
        host.compare(0, machine.root.size() + 1, machine.root + "/") == 0 || host == "/dev/null",
        "resolved outside the mapped drives to " + host, path);
    Require(!HoldsControlCharacter(path), "a path with a control character resolved", path);
  }
  if (HoldsControlCharacter(path)) {
    Require(!disk.FileExists(path) && !disk.DirectoryExists(path),
            "a path with a control character names a file", path);
  }
  uint32_t fileSize = 0;
  uint8_t attributes = 0;
  bv::DosStamp stamp;
  (void)disk.FileSize(path, &fileSize);
  (void)disk.GetAttributes(path, &attributes);
  (void)disk.GetStamp(path, &stamp);

  bv::FindState state;
  bv::FindEntry entry;
  int found = disk.FindFirst(path, 0x37, &state, &entry);
  for (int i = 0; found == 0 && i < 64; ++i) {
    Require(!entry.name.empty(), "the search gave an empty name", path);
    for (char c : entry.name) {
      Require(!(c >= 'a' && c <= 'z'), "the search gave a name in lower case", path);
    }
    found = disk.FindNext(&state, &entry);
  }
  if (!name.empty()) (void)bv::MatchesDosPattern(path, name);
  (void)bv::DosNameOfHostName(path);

  if (disk.ChangeDirectory(path) == 0) {
    const std::string current = disk.CurrentDirectory();
    Require(current.size() >= 3 && current[1] == ':' && current[2] == '\\',
            "the current directory is no full DOS path: " + current, path);
    Require(disk.DirectoryExists(current), "the current directory does not resolve: " + current,
            path);
  }
  // Each input starts from the same current directories.
  for (const char* start : {"D:\\", "Z:\\", "C:\\TAV"}) {
    Require(disk.ChangeDirectory(start) == 0, std::string("could not go back to ") + start, path);
  }
  return 0;
}
