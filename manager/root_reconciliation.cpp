// Placeholder until the reconciliation menu is written: nothing is reconciled.
#include "manager/root_reconciliation.h"

namespace bv {

void ShowRootWarning(Tav&) {}
void ReconcileRoot(Tav&, const std::string&) {}

}  // namespace bv
