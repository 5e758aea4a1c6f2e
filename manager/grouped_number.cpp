/*
 * Inserts commas into the decimal text by counting the digits still to come.
 */
#include "manager/grouped_number.h"

namespace bv {

std::string GroupedNumber(uint64_t value, int maxGroupedDigits) {
  const std::string digits = std::to_string(value);
  const int n = static_cast<int>(digits.size());
  if (n < 4 || n > maxGroupedDigits) return digits;
  std::string text;
  for (int i = 0; i < n; ++i) {
    // For 123456, i = 3 leaves three digits, giving 123,456; i > 0 prevents a leading comma.
    if (i > 0 && (n - i) % 3 == 0) text += ',';
    text += digits[static_cast<size_t>(i)];
  }
  return text;
}

}  // namespace bv
