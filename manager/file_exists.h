// Whether a path the user typed names a file the manager can read: an import's paths, the
// editor of the setup screen, the names a rename would take.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// True when a file of that path can be opened for reading; the read-only attribute does not
// matter.
bool FileExists(Tav& tav, const std::string& path);

}  // namespace bv
