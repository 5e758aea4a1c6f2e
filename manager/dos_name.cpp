#include "manager/dos_name.h"

#include <string_view>

namespace bv {

namespace {

constexpr size_t kMaxBaseNameLength = 8;

// The characters DOS keeps out of names: path and drive separators, wildcards, redirection,
// the point that starts the extension, and the separators of the command line.
constexpr std::string_view kRefused = "\\/:*?\"<>|.+,;=[]";

}  // namespace

bool IsDosBaseName(const std::string& name) {
  if (name.empty() || name.size() > kMaxBaseNameLength) return false;
  for (char c : name) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch <= ' ' || ch == 127) return false;  // blanks and control characters
    if (kRefused.find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace bv
