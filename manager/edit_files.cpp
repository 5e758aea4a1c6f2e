// The editor call is not written yet; until then Alt-A and Alt-C edit nothing.
#include "manager/edit_files.h"

namespace bv {

void EditStoredFile(Tav&, FilePart) {}

}  // namespace bv
