// Waiting in a dialog for one of a few commands: keys are read with ReadCommand until
// CommandCode is one of them. A key outside the command table leaves CommandCode as it was,
// so right after a key that already ended such a wait it ends the next one too.
#pragma once

#include <functional>
#include <initializer_list>

#include "screen/screen.h"

namespace bv {

// Reads at least one key; whileWaiting runs on every key test that finds none (the main
// screen's clock), or nothing when it is empty. Answers the CommandCode that ended the wait.
int ReadCommandUntil(Screen& s, std::initializer_list<int> codes,
                     const std::function<void()>& whileWaiting);

}  // namespace bv
