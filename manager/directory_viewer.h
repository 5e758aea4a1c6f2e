// The directory viewer (F4): a directory selection dialog, then the listing page by page.
#pragma once

#include "activate/tav.h"

namespace bv {

// Dims the command bar while it is open and shows it again on every way out.
void ShowDirectoryViewer(Tav& tav);

}  // namespace bv
