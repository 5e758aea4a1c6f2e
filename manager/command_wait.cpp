/*
 * Tests CommandCode only after each read, so a code already there cannot return without a key;
 * empty codes match nothing.
 */
#include "manager/command_wait.h"

#include <algorithm>

#include "screen/command_input.h"

namespace bv {

int ReadCommandUntil(Screen& s, std::initializer_list<int> codes,
                     const std::function<void()>& whileWaiting) {
  for (;;) {
    ReadCommandWhile(s, whileWaiting);
    if (std::find(codes.begin(), codes.end(), s.CommandCode) != codes.end()) return s.CommandCode;
  }
}

}  // namespace bv
