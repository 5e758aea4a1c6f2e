// What DOS makes of a name in a path, on every kind of drive alike: a final point, the null
// device, and the characters a name it creates may not hold.
#pragma once

#include <string>

#include "host/disk/dos_case.h"

namespace bv {

// A DOS name ending in a point has no extension: "README." is the file README.
inline std::string WithoutFinalPoint(const std::string& name) {
  if (name.size() > 1 && name.back() == '.' && name != "..") {
    return name.substr(0, name.size() - 1);
  }
  return name;
}

// What DOS refuses in a name it creates: wildcards, device and path punctuation, controls.
inline bool CreatableName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (std::string("*?:<>|\"").find(c) != std::string::npos) return false;
  }
  return true;
}

// "NUL" and "NUL.ext" name the null device in every directory.
inline bool IsNulName(const std::string& name) {
  const std::string upper = DosUpper(WithoutFinalPoint(name));
  return upper == "NUL" || upper.rfind("NUL.", 0) == 0;
}

}  // namespace bv
