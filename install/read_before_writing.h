// What INSTALL reads before its first write: the distribution set and the earlier release's
// files of the version chosen. Each is read to its end, and the records the installation takes
// from them as it takes them, so that a read that fails or a damaged file ends the program with
// the run-time error report while the destination is as it was.
#pragma once

#include "install/installer.h"

namespace bv {

// Reads every distribution file there is, checks that the setup file and (for an upgrade) the
// list file of the set hold their records, and checks the old release (CheckOldRelease).
void ReadBeforeWriting(Installer& in);

}  // namespace bv
