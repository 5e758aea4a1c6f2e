// Changing the highlighted configuration's entry: its description, file name and password.
#pragma once

#include "program/tav.h"

namespace bv {

// F2 on the main screen, called only when the list is not empty.
void ChangeEntry(Tav& tav);

}  // namespace bv
