// What a directory tree holds, file by file (contents and modification time), so that a test
// or a fuzzer can tell afterwards which files a run of a program created, changed or removed.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace bv {

struct FileState {
  std::string bytes;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileState&) const = default;
};

using TreeSnapshot = std::map<std::string, FileState>;  // path relative to the tree's root

inline TreeSnapshot SnapshotTree(const std::string& root) {
  TreeSnapshot snapshot;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_regular_file(ignored)) continue;
    const std::string path = it->path().string();
    FileState state;
    std::ifstream in(path, std::ios::binary);
    state.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
      state.modifiedNanoseconds = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    }
    snapshot[std::filesystem::relative(it->path(), root).string()] = state;
  }
  return snapshot;
}

// The relative paths of the files that are new, changed or gone in `after`.
inline std::vector<std::string> ChangedFiles(const TreeSnapshot& before,
                                             const TreeSnapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [path, state] : after) {
    auto old = before.find(path);
    if (old == before.end() || !(old->second == state)) changed.push_back(path);
  }
  for (const auto& [path, state] : before) {
    if (after.find(path) == after.end()) changed.push_back(path);
  }
  return changed;
}

}  // namespace bv
