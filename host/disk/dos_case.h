// DOS folds the case of names in its own way: a to z become A to Z, and every other byte (the
// letters of code page 437 among them) stays as it is, whatever locale the host runs in.
#pragma once

#include <string>

namespace bv {

inline char DosUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string DosUpper(std::string text) {
  for (char& c : text) c = DosUpper(c);
  return text;
}

}  // namespace bv
