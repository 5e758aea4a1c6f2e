// The end of every activation that takes effect at once: the store closed, the disk cache
// flushed (or a delay), and the restart of the computer.
#pragma once

#include <functional>
#include <string>

#include "activate/tav.h"

namespace bv {

// When the cache program cannot be started the screen tells why and waits for Enter; with
// `flushFailed` given (a run without a screen), that is told its DOS error instead and the
// restart follows at once.
[[noreturn]] void FlushAndRestart(Tav& tav,
                                  const std::function<void(int dosError)>& flushFailed = {});
// Cold when mode is exactly "C", warm otherwise.
[[noreturn]] void RestartComputer(Tav& tav, const std::string& mode);

}  // namespace bv
