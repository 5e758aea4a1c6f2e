// Host paths as the drive map sees them: absolute, normalized, with links resolved where the
// question is where a file really lives.
#pragma once

#include <string>

namespace bv {

// An absolute host path without ".", "..", doubled or trailing slashes; "" for "/".
std::string NormalizeHost(const std::string& path);

// The host path with every symbolic link resolved, normalized; false when it does not exist.
bool RealPathOf(const std::string& path, std::string* real);

// True when path is root or lies below it (both normalized; root "" is "/").
bool IsHostRootPrefix(const std::string& root, const std::string& path);

}  // namespace bv
