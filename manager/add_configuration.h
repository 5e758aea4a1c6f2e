// Adding a configuration (F1 and the reconciliation menu), saving an entry (shared with the
// rename dialog), and filling a new pair from the root files or from two named files.
#pragma once

#include <string>

#include "startup/tav.h"

namespace bv {

void AddConfiguration(Tav& tav);
void SaveEntry(Tav& tav);
void FillNewPair(Tav& tav);
// True when a file of that path can be opened for reading; the read-only attribute does not
// matter.
bool FileExists(Tav& tav, const std::string& path);

}  // namespace bv
