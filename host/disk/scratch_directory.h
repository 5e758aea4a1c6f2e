// The host directory a test makes its machine in, and its files read back: a fresh directory
// under /tmp for each test, removed with all it holds when the test ends (read-only files and
// directories included, which the tests of read-only files leave behind), and whole host
// files read directly, not through the DOS machine, so that a test sees what the programs
// really left on the host.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace bv {

// Makes /tmp/PREFIX-XXXXXX afresh and answers its path. Should that fail, the exception ends
// the test's set-up before any file is written, so no test goes on without its own directory.
inline std::string MakeScratchDirectory(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a test directory " + pattern);
  }
  return pattern;
}

// Removes a directory MakeScratchDirectory made, with everything below it; passes over "" and
// any path outside /tmp, so that a fixture that never set its directory up removes nothing.
inline void RemoveScratchDirectory(const std::string& path) {
  if (path.rfind("/tmp/", 0) != 0 || path.size() <= 5) return;
  std::error_code ignored;
  // Read-only files and directories must not keep the directory from going. A link is passed
  // over: the permissions of what it points at are not the test's to change.
  for (auto& e : std::filesystem::recursive_directory_iterator(path, ignored)) {
    if (e.is_symlink(ignored)) continue;
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path, ignored);
}

// The whole host file; "" when it cannot be read.
inline std::string ReadHostBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The permission bits of a host file; 0 when it is not there.
inline mode_t HostModeOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace bv
