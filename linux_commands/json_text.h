// JSON texts of CP437 bytes: a string literal with its quotes, the characters JSON must
// escape escaped (the quote, the backslash, every control character), the others kept as
// bytes. The output converts characters 128 to 255 to UTF-8 (Host::WriteLine), so any byte
// of a description or a name arrives as valid JSON.
#pragma once

#include <string>

namespace bv {

std::string JsonString(const std::string& cp437);

}  // namespace bv
