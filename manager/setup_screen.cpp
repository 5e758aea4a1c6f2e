// The setup screen is not written yet; until then F7 changes no setting.
#include "manager/setup_screen.h"

namespace bv {

void ChangeSetup(Tav&) {}

}  // namespace bv
