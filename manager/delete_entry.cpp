// The delete dialog comes with its own part of TAV; until then F3 deletes nothing.
#include "manager/delete_entry.h"

namespace bv {

bool DeleteEntry(Tav&) { return false; }

}  // namespace bv
