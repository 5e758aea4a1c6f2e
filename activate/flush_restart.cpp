// Placeholder until the cache flush is written: the store is closed and the computer
// restarted as the setup record says.
#include "activate/flush_restart.h"

#include "host/program_end.h"

namespace bv {

void FlushAndRestart(Tav& tav) {
  ReadSetupRecord(tav.store);
  CloseStore(tav.store);
  RestartComputer(tav, tav.store.setup.RebootMode());
}

void RestartComputer(Tav&, const std::string& mode) { throw RestartRequest{mode == "C"}; }

}  // namespace bv
