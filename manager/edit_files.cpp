// The editor call comes with its own part of TAV; until then Alt-A and Alt-C edit nothing.
#include "manager/edit_files.h"

namespace bv {

void EditStoredFile(Tav&, FilePart) {}

}  // namespace bv
