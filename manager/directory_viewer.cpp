// The directory viewer comes with its own part of TAV; until then F4 shows nothing.
#include "manager/directory_viewer.h"

namespace bv {

void ShowDirectoryViewer(Tav&) {}

}  // namespace bv
