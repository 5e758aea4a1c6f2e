// Host paths as the drive map sees them: absolute, normalized, with links resolved where the
// question is where a file really lives.
#pragma once

#include <string>
#include <vector>

namespace bv {

// An absolute host path without ".", "..", doubled or trailing slashes; "" for "/".
std::string NormalizeHost(const std::string& path);

// The host path with every symbolic link resolved, normalized; false when it does not exist.
bool RealPathOf(const std::string& path, std::string* real);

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
