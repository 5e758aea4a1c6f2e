/*
 * Converts pieces of the old layouts: the bytes shared with the current setup record are copied
 * over, number texts are parsed, and numbers become extensions.
 */
#include "store/old_records.h"

#include <algorithm>
#include <climits>

namespace bv {

SetupRecord SetupRecordV26::SharedPart() const {
  SetupRecord record;
  std::copy_n(bytes.begin(), kSetupRecordSizeV2, record.bytes.begin());
  return record;
}

std::optional<int> DecimalNumber(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so value stays far below the long long limit; "-2147483648" is
    // refused too, as its digits pass INT_MAX.
    if (value > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(negative ? -value : value);
}

SlotExtensionPair NumberExtensions(int n) {
  std::string digits = std::to_string(n);
  if (digits.size() == 1) digits = "0" + digits;
  return {("A" + digits).substr(0, 3), ("C" + digits).substr(0, 3)};
}

}  // namespace bv
