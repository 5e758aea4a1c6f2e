// The environment viewer and the program information are not written yet; until
// then F5 and F6 show nothing.
#include "manager/environment_viewer.h"

namespace bv {

void ShowEnvironmentViewer(Tav&) {}
void ShowProgramInformation(Tav&) {}

}  // namespace bv
