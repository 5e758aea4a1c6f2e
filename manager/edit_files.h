// Handing a stored file of the highlighted configuration to the user's editor.
#pragma once

#include "program/tav.h"
#include "store/config_pair.h"

namespace bv {

// Alt-A (the AUTOEXEC part) and Alt-C (the CONFIG part), called only when the list is not
// empty; the command loop refreshes the stamps afterwards.
void EditStoredFile(Tav& tav, FilePart part);

}  // namespace bv
