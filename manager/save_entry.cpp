#include "manager/save_entry.h"

#include <string>

#include "activate/pair_switch.h"
#include "manager/import_pair.h"
#include "manager/main_screen.h"
#include "screen/command_input.h"
#include "screen/dialog.h"
#include "store/file_found.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kBodyPair = 8;

constexpr int kCacheMilliseconds = 1500;

}  // namespace

void RefreshRootIfActive(Tav& tav, int slot) {
  Store& store = tav.store;
  ReadSlot(store, slot);
  ReadSetupRecord(store);
  const ConfigEntry entry = store.entry;
  const bool autoexec = entry.AutoexecExt() == store.setup.ActiveAutoexecExt();
  const bool config = entry.ConfigExt() == store.setup.ActiveConfigExt();
  if (autoexec || config) {
    const std::string description = entry.Description();
    // A record that names no stored file is reported by its CONFIG part when both are active.
    const std::string storedConfig =
        config ? RequireStoredFile(store, entry, slot, FilePart::Config) : "";
    const std::string storedAutoexec =
        autoexec ? RequireStoredFile(store, entry, slot, FilePart::Autoexec) : "";
    // The root pair switches as one, whichever of its files the entry is active for, and the
    // record naming it with it; the record is read afresh after the copy.
    SwitchActivePair(
        store,
        {storedAutoexec, storedConfig, description, entry.AutoexecExt(), entry.ConfigExt(), true},
        [&] {
          tav.loop.ShownActiveDescription = description;
          ReadSetupRecord(store);
        });
    if (store.setup.UsingCache() == "Y") {
      for (bool part : {autoexec, config}) {
        if (part) tav.host.Pause(kCacheMilliseconds);
      }
    }
    DrawActiveLines(tav);
    RefreshStamps(store);
  }
  ReadSlot(store, slot);
}

void SaveEntry(Tav& tav) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  EditState& e = tav.edit;
  const int slot = e.workingSlot;
  // A new entry's files hold only their headers until its pair is filled; should it land in
  // the slot of the active configuration, the root is refreshed only after the fill.
  const bool newEntry = tav.loop.AddingNew;
  const bool fill = newEntry && !tav.loop.AddFromReconciliation;

  DialogFrame prompt{12, 15, 5, 51, {}};
  OpenDialog(s, prompt, "Save Configuration Changes", true);
  WriteAt(s, 14, 22, Pair(s, kBodyPair), "Save Configuration Changes [Y/N]:");
  if (!AskYesNoField(s, 14, 56, "Y ", true)) {
    ReadSlot(store, slot);  // the dialog's values are dropped
    CloseDialog(s, prompt);
    return;
  }
  // Where a new pair comes from is settled before anything is written, so that an add from
  // root files of which one is missing adds nothing.
  NewPairSource source;
  if (fill && !ChooseNewPairSource(tav, &source)) {
    ReadSlot(store, slot);
    CloseDialog(s, prompt);
    return;
  }

  ReadSlot(store, slot);
  store.entry.SetDescription(e.EditDescription);
  store.entry.SetFileName(e.EditFileName);
  store.entry.SetPassword(e.EditPassword);
  const ConfigEntry saved = store.entry;
  if (fill) {
    // A new entry: its pair is written in full first, in one step, and the slot after it,
    // so a failure leaves no entry whose files hold half of what they should.
    DosDisk& disk = tav.host.Disk();
    e.AutoexecExisted = FileFound(disk, RequireStoredFile(store, saved, slot, FilePart::Autoexec));
    e.ConfigExisted = FileFound(disk, RequireStoredFile(store, saved, slot, FilePart::Config));
    FillNewPair(tav, source);
    store.entry = saved;
    WriteSlot(store, slot);
    tav.loop.LastSavedSlot = slot;
    RefreshRootIfActive(tav, slot);
    CloseDialog(s, prompt);
    return;
  }
  if (e.EditFileName != e.OldFileName) {
    // The rename dialog has made sure that no file stands under the new names. The pair moves
    // first and the entry is written under its new name after it; a failure of either puts
    // the files back, so the entry and its files never part. A stored file that is not there
    // has nothing to move: the re-heading below makes it afresh under the new name.
    ConfigEntry old = saved;
    old.SetFileName(e.OldFileName);
    MoveStoredPair(store, old, saved, slot, [&] {
      store.entry = saved;
      WriteSlot(store, slot);
    });
  } else {
    WriteSlot(store, slot);
  }
  tav.loop.LastSavedSlot = slot;

  const PairExisted existed = ReheadStoredPair(
      store, RequireStoredFile(store, saved, slot, FilePart::Autoexec),
      RequireStoredFile(store, saved, slot, FilePart::Config), saved.Description());
  e.AutoexecExisted = existed.autoexec;
  e.ConfigExisted = existed.config;
  if (!newEntry) RefreshRootIfActive(tav, slot);
  ReadSlot(store, slot);
  CloseDialog(s, prompt);
}

}  // namespace bv
