// Where a fuzz target makes its drive directories: in memory (/dev/shm) where the host has it,
// since every file the programs write is synced and a disk would make each run slow. The
// directory goes when the fuzzer ends. The tests' MakeScratchDirectory makes its directories
// under /tmp alone, which is why the fuzz targets make theirs here.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Makes the target's directory afresh and has it removed, with all it holds, when the process
// ends; a directory that cannot be made ends the fuzzer at once.
inline std::string MakeFuzzScratch(const std::string& target) {
  const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/bv-fuzz-" + target + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) abort();
  static std::string made;
  made = pattern;
  std::atexit([] {
    std::error_code ignored;
    for (auto& e : std::filesystem::recursive_directory_iterator(made, ignored)) {
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(made, ignored);
  });
  return pattern;
}
