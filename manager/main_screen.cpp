#include "host/program_end.h"
#include "startup/handovers.h"
#include "store/store.h"

namespace bv {

// The main screen and its command loop come with their own part of TAV; until then an
// interactive start closes the store and ends with the exit screen.
void ShowMainScreen(Tav& tav) {
  CloseStore(tav.store);
  DrawExitScreen(tav);
  EndProgram(0);
}

}  // namespace bv
