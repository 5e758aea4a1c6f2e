/*
 * Builds the literal in one pass, adding for each byte either its escape or the byte itself
 * between the two quotes.
 */
#include "linux_commands/json_text.h"

#include <cstdint>
#include <cstdio>

namespace bv {

std::string JsonString(const std::string& cp437) {
  std::string out = "\"";
  for (char c : cp437) {
    // Where char is signed, a byte such as 0x82 would be negative and pass for a control character
    // below 0x20.
    const auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (ch < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", ch);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace bv
