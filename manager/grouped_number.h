// Numbers as the directory viewer shows them: with a "," before each group of three digits
// from the right when they have 4 up to a given number of digits, plain otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace bv {

// 1234 -> "1,234"; a number of 1 to 3 digits, or of more than maxGroupedDigits, stays plain.
std::string GroupedNumber(uint64_t value, int maxGroupedDigits);

}  // namespace bv
