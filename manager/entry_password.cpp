#include "manager/entry_password.h"

#include "screen/password_entry.h"

namespace bv {

bool AskEntryPassword(Tav& tav) {
  // A copy: the dialog reads no slot, but the entry must not change under the comparison.
  const std::string password = tav.store.entry.Password();
  if (password.empty()) return true;
  return AskPassword(tav.screen, password);
}

}  // namespace bv
