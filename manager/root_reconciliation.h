// The warning screen shown when the root files no longer match the active configuration, and
// the menu that reconciles them.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

void ShowRootWarning(Tav& tav);
void ReconcileRoot(Tav& tav, const std::string& word);

}  // namespace bv
