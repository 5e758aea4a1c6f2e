// Where a fuzz target makes its drive directories: in memory (/dev/shm) where the host has it,
// since every file the programs write is synced and a disk would make each run slow. The
// directory goes when the fuzzer ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string FuzzScratch(const std::string& target) {
  const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return base + "/bv-fuzz-" + target + "-XXXXXX";
}

inline void RemoveAtExit(const std::string& root) {
  static std::string made;
  made = root;
  std::atexit([] {
    std::error_code ignored;
    for (auto& e : std::filesystem::recursive_directory_iterator(made, ignored)) {
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(made, ignored);
  });
}
