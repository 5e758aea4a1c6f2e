// Who holds a lock another program took.
#pragma once

#include <string>

namespace bv {

// Its process id (0 where the kernel does not say) and its command name.
struct LockHolder {
  int pid = 0;
  std::string command;
};

}  // namespace bv
