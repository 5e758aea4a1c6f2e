// Saving the entry of the Add and Rename dialogs, and the root refreshed when the saved entry
// is the active configuration.
#pragma once

#include "activate/tav.h"

namespace bv {

// Asks "Save Configuration Changes [Y/N]:" and, when confirmed, writes EditDescription,
// EditFileName and EditPassword into the working slot, after moving the stored pair from
// OldFileName to EditFileName when they differ (MoveStoredPair: the pair and the record
// change together or not at all), re-heads both stored files (AutoexecExisted,
// ConfigExisted), and copies them to the root when the entry is the active configuration.
// A new entry (AddingNew, unless AddFromReconciliation is set) first settles where its pair
// comes from (ChooseNewPairSource; nothing is saved when root files are missing), then its
// pair is written whole by FillNewPair, then its slot, and only then is it copied to the
// root, so the root never holds a header-only file. Afterwards the current entry is the
// working slot's record as it stands on disk.
void SaveEntry(Tav& tav);

// When the entry of `slot` is the active configuration (its extensions equal ActiveAutoexecExt
// / ActiveConfigExt), copies the stored files of the parts it is active for over the root
// files, as one switch of the pair, records its description as the active one and redraws the
// "Active:" lines.
// SaveEntry runs it for a saved entry; the reconciliation menu runs it once it has filled an
// entry it added. The current entry afterwards holds `slot`.
void RefreshRootIfActive(Tav& tav, int slot);

}  // namespace bv
