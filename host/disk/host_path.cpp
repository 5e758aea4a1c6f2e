// Host paths: normalized, resolved, joined and split.
#include "host/disk/host_path.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>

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

namespace {

// Marks a path that is no link (a link's text is never empty).
const char kNoLink[] = "";
// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

}  // namespace

bool RealPathMemo::RealPathOf(const std::string& path, std::string* real, uint64_t epoch) {
  if (epoch != epoch_) {
    links_.clear();
    epoch_ = epoch;
  }
  // Walked as the kernel walks it: each component looked at on the real path of the ones
  // before it, a link's text put in its place, ".." taken on the real path.
  std::deque<std::string> left;
  for (const std::string& part : SplitAt(path, "/")) left.push_back(part);
  std::string current;  // the real path so far, "" for /
  int links = 0;
  while (!left.empty()) {
    const std::string part = left.front();
    left.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      current = current.empty() ? "" : HostDirectoryOf(current);
      if (current == "/") current.clear();
      continue;
    }
    const std::string next = current + "/" + part;
    auto known = links_.find(next);
    if (known == links_.end()) {
      char text[PATH_MAX];
      const ssize_t n = readlink(next.c_str(), text, sizeof text);
      if (n < 0 && errno != EINVAL) return false;  // not there, or not to be looked at
      if (n >= static_cast<ssize_t>(sizeof text)) return false;
      known = links_.emplace(next, n < 0 ? std::string(kNoLink) : std::string(text, n)).first;
    }
    if (known->second.empty()) {
      current = next;
      continue;
    }
    if (++links > kMostLinks) return false;
    const std::string target = known->second;
    const std::vector<std::string> parts = SplitAt(target, "/");
    left.insert(left.begin(), parts.begin(), parts.end());
    if (target[0] == '/') current.clear();
  }
  *real = current;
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
