// The password question of the commands that act on the highlighted entry: changing,
// deleting and editing it.
#pragma once

#include "activate/tav.h"

namespace bv {

// Works on the current entry: accepted at once when its Password is empty; otherwise the
// "Configuration Password" dialog decides (Esc refuses silently, a wrong password beeps once
// and refuses; the comparison is exact, case included).
bool AskEntryPassword(Tav& tav);

}  // namespace bv
