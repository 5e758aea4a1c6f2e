// The delete dialog is not written yet; until then F3 deletes nothing.
#include "manager/delete_entry.h"

namespace bv {

bool DeleteEntry(Tav&) { return false; }

}  // namespace bv
