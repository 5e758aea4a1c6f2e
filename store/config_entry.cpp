/*
 * Formats a slot number into its pair of extensions; %02d pads 3 to 03.
 */
#include "store/config_entry.h"

#include <cstdio>

namespace bv {

SlotExtensionPair SlotExtensions(int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", n);
  return {std::string("A") + digits, std::string("C") + digits};
}

}  // namespace bv
