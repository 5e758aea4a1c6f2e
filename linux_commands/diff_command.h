// tav --diff [NAME]: the root AUTOEXEC.BAT and CONFIG.SYS against the stored pair of the
// configuration NAME (of the active configuration without NAME), as a unified diff: the
// stored file is the old text, the root file the new one, labelled with their DOS paths. The
// header line is compared like any other line; a missing file counts as empty. Reads only.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// Writes the differences and ends with status 0 when both root files equal their stored
// files byte for byte, 1 when either differs.
[[noreturn]] void DiffWithRoot(Tav& tav, const std::string& givenName);

}  // namespace bv
