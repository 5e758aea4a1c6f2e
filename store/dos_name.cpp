#include "store/dos_name.h"

#include <string_view>

namespace bv {

namespace {

constexpr size_t kMaxBaseNameLength = 8, kMaxExtensionLength = 3;

// The characters DOS keeps out of names: path and drive separators, wildcards, redirection,
// the point that starts the extension, and the separators of the command line.
constexpr std::string_view kRefused = "\\/:*?\"<>|.+,;=[]";

// The names of DOS devices: a file named after one is the device itself (NUL.A03 is NUL), so a
// configuration stored under such a name would lose its files.
constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

bool IsDeviceName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (std::string_view device : kDevices) {
    if (upper == device) return true;
  }
  return false;
}

// No blank, no control character, none of the refused ones.
bool NameCharactersOnly(const std::string& text) {
  for (char c : text) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch <= ' ' || ch == 127) return false;
    if (kRefused.find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

bool IsDosBaseName(const std::string& name) {
  if (name.empty() || name.size() > kMaxBaseNameLength) return false;
  return NameCharactersOnly(name) && !IsDeviceName(name);
}

bool IsDosFileName(const std::string& name) {
  const size_t point = name.find('.');
  if (point == std::string::npos) return IsDosBaseName(name);
  const std::string extension = name.substr(point + 1);
  return IsDosBaseName(name.substr(0, point)) && extension.size() <= kMaxExtensionLength &&
         NameCharactersOnly(extension);
}

}  // namespace bv
