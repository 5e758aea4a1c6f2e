// Copying the highlighted configuration to the root files.
#pragma once

#include "startup/tav.h"

namespace bv {

void ActivateSelected(Tav& tav);

}  // namespace bv
