// Adding a configuration: the F1 dialog of the main screen, which the reconciliation menu opens
// too.
#pragma once

#include "activate/tav.h"

namespace bv {

// F1 on the main screen, and choice 3 of the reconciliation menu (with
// tav.loop.AddFromReconciliation set: the list is not redrawn and the new pair is not filled).
// Sets tav.loop.ListWasFull; a confirmed save sets tav.loop.LastSavedSlot.
void AddConfiguration(Tav& tav);

}  // namespace bv
