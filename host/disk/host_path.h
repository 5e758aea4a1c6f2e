// Host paths as the drive map sees them: absolute, normalized, with links resolved where the
// question is where a file really lives.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace bv {

// An absolute host path without ".", "..", doubled or trailing slashes; "" for "/".
std::string NormalizeHost(const std::string& path);

// The host path with every symbolic link resolved, normalized; false when it does not exist.
bool RealPathOf(const std::string& path, std::string* real);

// RealPathOf for many paths that share their parents (the PATH directories of a start: /usr,
// /usr/local), each link or non-link on the way read once while the memo stands. The memo
// stands for one epoch of the disk (drive_context.h); Forget starts it afresh. A path that
// cannot be resolved is asked again every time.
class RealPathMemo {
 public:
  bool RealPathOf(const std::string& path, std::string* real, uint64_t epoch);
  void Forget() { links_.clear(); }

 private:
  // What readlink answered for a path whose parents have no links: the link's text, or
  // kNoLink.
  std::unordered_map<std::string, std::string> links_;
  uint64_t epoch_ = 0;
};

// True when path is root or lies below it (both normalized; root "" is "/").
bool IsHostRootPrefix(const std::string& root, const std::string& path);

// A name in a host directory ("" and "/" are the host's root).
std::string HostJoin(const std::string& directory, const std::string& name);

// The directory that holds a host path; "/" for a name in /.
std::string HostDirectoryOf(const std::string& hostPath);

// The text cut at every one of `separators` (an empty part where two follow each other).
std::vector<std::string> SplitAt(const std::string& text, const std::string& separators);

// The parts joined with `separator` between them.
std::string JoinWith(const std::vector<std::string>& parts, char separator);

}  // namespace bv
