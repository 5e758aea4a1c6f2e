// The rename dialog comes with its own part of TAV; until then F2 changes nothing.
#include "manager/rename_entry.h"

namespace bv {

void ChangeEntry(Tav&) {}

}  // namespace bv
