// The rename dialog is not written yet; until then F2 changes nothing.
#include "manager/rename_entry.h"

namespace bv {

void ChangeEntry(Tav&) {}

}  // namespace bv
