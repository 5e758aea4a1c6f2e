// The environment viewer (F5) and the program information (F6).
#pragma once

#include "activate/tav.h"

namespace bv {

// Each dims the command bar while it is open and shows it again when it closes.
void ShowEnvironmentViewer(Tav& tav);
void ShowProgramInformation(Tav& tav);

}  // namespace bv
