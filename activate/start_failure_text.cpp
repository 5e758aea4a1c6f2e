/*
 * Picks the ending of a start-failure message by its code; the texts are string literals, never
 * freed, and callers must test for nullptr.
 */
#include "activate/start_failure_text.h"

#include "program/status_numbers.h"

namespace bv {

const char* StartFailureText(int code) {
  switch (code) {
    case kFileNotFound:
      return " - File Not Found.";
    case kNotEnoughMemory:
      return " - Not Enough Memory.";
    case kBadEnvironment:
      return " - Invalid Environment.";
    case kBadFormat:
      return " - Invalid Format.";
    default:
      return nullptr;
  }
}

}  // namespace bv
