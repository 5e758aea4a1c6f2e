// Deleting the highlighted configuration, and on request its stored files.
#pragma once

#include "program/tav.h"

namespace bv {

// F3 on the main screen, called only when the list is not empty, with the bar removed.
// Answers whether an entry was deleted; the command loop then reloads the list from the top.
bool DeleteEntry(Tav& tav);

}  // namespace bv
