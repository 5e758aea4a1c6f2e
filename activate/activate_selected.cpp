#include "activate/activate_selected.h"

#include "activate/check_not_empty.h"
#include "activate/pair_switch.h"
#include "screen/dialog.h"
#include "screen/password_entry.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kBodyPair = 8;

// The configuration is the active one and the root files hold it already: nothing to copy.
void ShowAlreadyActive(Tav& tav) {
  Screen& s = tav.screen;
  DialogFrame d{10, 10, 6, 61, {}};
  OpenDialog(s, d, "Copying Selected Files to Root Error", false);
  WriteCentred(s, 12, 10, 70, Pair(s, kBodyPair), "Selected Configuration Files Already Exist");
  WriteCentred(s, 13, 10, 70, Pair(s, kBodyPair), "In The Root Directory.");
  tav.host.Bell();
  tav.host.Pause(2000);
  CloseDialog(s, d);
}

// Row 4 names the configuration just copied; row 3 keeps naming the one that was active when
// the program started. The label is white on light grey on both kinds of screen.
void DrawCopiedLine(Tav& tav) {
  Screen& s = tav.screen;
  const std::string active = tav.store.setup.ActiveDescription();
  FillRegion(s, 4, 1, 1, kScreenColumns, 0x70, ' ');
  const int column = 40 - (static_cast<int>(active.size()) + 13) / 2;
  WriteAtColours(s, column, 4, "Copied: ", 15, 7);
  if (s.MonochromeScreen) {
    WriteAtColours(s, column + 8, 4, " " + active + " ", 7, 0);
  } else {
    WriteAtColours(s, column + 8, 4, " " + active + " ", 11, 1);
  }
}

}  // namespace

void ActivateSelected(Tav& tav) {
  Store& store = tav.store;
  Screen& s = tav.screen;
  const std::string d = tav.list.ListTexts[tav.list.SelectedIndex];

  if (tav.loop.RootMatches && d == store.setup.ActiveDescription()) {
    CompareWithRoot(store);
    if (store.AutoexecDiffers || store.ConfigDiffers) return;
    ShowAlreadyActive(tav);
    return;
  }

  const int slot = FindSlotByDescription(store, d);
  ReadSetupRecord(store);
  if (slot == 0) {
    tav.host.Bell();
    tav.host.Bell();
    return;
  }
  // Later reads of other slots replace the current entry, so its fields are kept here.
  const ConfigEntry entry = store.entry;
  const std::string a = StoredFileName(entry, FilePart::Autoexec);
  const std::string c = StoredFileName(entry, FilePart::Config);
  const std::string storedA = RequireStoredFile(store, entry, slot, FilePart::Autoexec);
  const std::string storedC = RequireStoredFile(store, entry, slot, FilePart::Config);

  if (CheckNotEmpty(tav, storedA)) return;
  if (CheckNotEmpty(tav, storedC)) return;

  if (!entry.Password().empty() && !AskPassword(s, entry.Password())) {
    tav.loop.ActivationRefused = true;
    return;
  }

  DialogFrame window{10, 20, 6, 41, {}};
  OpenDialog(s, window, "Copying Selected Files to Root", false);

  const std::string bootDrive = store.setup.BootDrive();
  WriteCentred(s, 12, 20, 60, Pair(s, kBodyPair),
               "Copying " + a + " to " + bootDrive + "AUTOEXEC.BAT");
  WriteCentred(s, 13, 20, 60, kKeepAttr, "Copying " + c + " to " + bootDrive + "CONFIG.SYS");
  // The root pair switches as one (a failure leaves the former pair whole), and the setup
  // record naming it with it.
  SwitchActivePair(store, {storedA, storedC, d, entry.AutoexecExt(), entry.ConfigExt()}, [&] {
    // A disk cache gets time to write the copies out before anything else happens.
    if (store.setup.UsingCache() == "Y") tav.host.Pause(2000);
    ReadSetupRecord(store);
  });
  ReadSetupRecord(store);

  CloseDialog(s, window);
  DrawCopiedLine(tav);
  tav.loop.ActivationRefused = false;
}

}  // namespace bv
