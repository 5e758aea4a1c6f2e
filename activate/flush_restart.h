// The end of every activation that takes effect at once: the store closed, the disk cache
// flushed (or a delay), and the restart of the computer.
#pragma once

#include <string>

#include "program/tav.h"

namespace bv {

[[noreturn]] void FlushAndRestart(Tav& tav);
// Cold when mode is exactly "C", warm otherwise.
[[noreturn]] void RestartComputer(Tav& tav, const std::string& mode);

}  // namespace bv
