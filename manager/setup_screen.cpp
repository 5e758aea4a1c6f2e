// The setup screen comes with its own part of TAV; until then F7 changes no setting.
#include "manager/setup_screen.h"

namespace bv {

void ChangeSetup(Tav&) {}

}  // namespace bv
