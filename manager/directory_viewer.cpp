// The directory viewer is not written yet; until then F4 shows nothing.
#include "manager/directory_viewer.h"

namespace bv {

void ShowDirectoryViewer(Tav&) {}

}  // namespace bv
