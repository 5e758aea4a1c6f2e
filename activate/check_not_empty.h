// The check before a configuration is copied to the root: an empty stored file is no
// configuration the computer could start from.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// Answers TRUE WHEN THE FILE IS EMPTY, and then shows the "WARNING - Invalid File Size"
// window for two seconds with the bell; answers false for a file that holds anything. A
// missing file ends with run-time error 2.
bool CheckNotEmpty(Tav& tav, const std::string& path);

}  // namespace bv
