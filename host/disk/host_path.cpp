// Host paths: normalized, resolved, joined and split.
#include "host/disk/host_path.h"

#include <limits.h>

#include <cstdlib>

namespace bv {

std::vector<std::string> SplitAt(const std::string& text, const std::string& separators) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (separators.find(c) != std::string::npos) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

std::string JoinWith(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

std::string NormalizeHost(const std::string& path) {
  std::vector<std::string> parts;
  for (const std::string& part : SplitAt(path, "/")) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts.empty() ? "" : "/" + JoinWith(parts, '/');
}

bool RealPathOf(const std::string& path, std::string* real) {
  char* resolved = realpath(path.empty() ? "/" : path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  *real = NormalizeHost(resolved);
  free(resolved);
  return true;
}

bool IsHostRootPrefix(const std::string& root, const std::string& path) {
  if (root.empty()) return true;
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

std::string HostJoin(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == "/") return "/" + name;
  return directory + "/" + name;
}

std::string HostDirectoryOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return hostPath.substr(0, slash);
}

}  // namespace bv
