#include "activate/run_start.h"

#include "activate/home_directory.h"
#include "store/switch_intent.h"

namespace bv {

void StartTav(Tav& tav) {
  tav.env = EnvironmentReader{};

  tav.RunInteractive = true;
  tav.loop.ActivationAllowed = true;
  tav.loop.ReenterLoop = false;
  tav.loop.AddFromReconciliation = false;

  LocateHomeDirectory(tav);
  // A switch an earlier run began and did not end is finished or undone before anything
  // else reads the root files or the record.
  FinishInterruptedSwitch(tav.store);
}

void StartScreens(Tav& tav) {
  // The screen library asks the display what it is, which brings up the terminal: only now.
  StartScreenLibrary(tav.screen);
  StartScreen(tav.screen);
}

}  // namespace bv
