#include "manager/root_reconciliation.h"

#include <vector>

#include "manager/add_configuration.h"
#include "manager/import_pair.h"
#include "manager/main_screen.h"
#include "manager/save_entry.h"
#include "screen/command_input.h"
#include "screen/key_buttons.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kPanelPair = 3, kBodyPair = 8, kTitlePair = 9;

// The warning screen: rows 5 to 21, columns 10 to 69; its texts are centred between columns
// 10 and 70.
constexpr int kTop = 5, kLeft = 10, kRows = 17, kColumns = 60, kRight = 70;

constexpr int kMessageMilliseconds = 2000;

constexpr char kRootAutoexec[] = "AUTOEXEC.BAT";
constexpr char kRootConfig[] = "CONFIG.SYS";

// The root file and the stored file of one part, for the parts that differ (AUTOEXEC first).
struct DifferingPart {
  FilePart part;
  const char* rootName;
};

std::vector<DifferingPart> DifferingParts(const Store& store) {
  std::vector<DifferingPart> parts;
  if (store.AutoexecDiffers) parts.push_back({FilePart::Autoexec, kRootAutoexec});
  if (store.ConfigDiffers) parts.push_back({FilePart::Config, kRootConfig});
  return parts;
}

// Choice 1 and the restore of choice 3: the differing parts of the entry of `slot` go over
// the root files, both at once.
void CopyDifferingPartsToRoot(Store& store, int slot) {
  ReadSlot(store, slot);
  const ConfigEntry entry = store.entry;
  std::string stored[2];
  for (const DifferingPart& p : DifferingParts(store)) {
    stored[p.part == FilePart::Autoexec ? 0 : 1] = RequireStoredFile(store, entry, slot, p.part);
  }
  CopyPairToRoot(store, stored[0], stored[1]);
}

// Choice 2: the differing root files go into the stored files of the active slot, stamps
// included, so the next comparison finds them equal; the two stored files change as one.
void CopyRootToActive(Store& store) {
  ReadSetupRecord(store);
  const int slot = FindSlotByAutoexecExt(store, store.setup.ActiveAutoexecExt());
  if (slot == 0) return;
  const ConfigEntry entry = store.entry;
  std::vector<FileCopy> copies;
  for (const DifferingPart& p : DifferingParts(store)) {
    copies.push_back(
        {store.setup.BootDrive() + p.rootName, RequireStoredFile(store, entry, slot, p.part)});
  }
  CopyFilesWithStamp(store, copies);
}

// Choice 3 with a full list: the root files are kept as AUTOEXEC.TMP and CONFIG.TMP in the
// home directory, and the user is told where they went.
void KeepRootAsTemporaryFiles(Tav& tav) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  ReadSetupRecord(store);
  const std::string boot = store.setup.BootDrive();
  const std::string autoexecCopy = InHomeDirectory(store, "AUTOEXEC.TMP");
  const std::string configCopy = InHomeDirectory(store, "CONFIG.TMP");
  CopyFilesWithStamp(store,
                     {{boot + kRootAutoexec, autoexecCopy}, {boot + kRootConfig, configCopy}});

  HideCursor(s);
  // The dialog pattern on (10, 10, 6, 61) without a mark; its title is written after the two
  // lines. Its shadow column lies outside the warning screen, so the window puts back what it
  // covered itself before the warning screen closes. A home directory of more than 12
  // characters makes its lines wider than the window, so it keeps its rows across the whole
  // screen, and what the lines wrote beside it comes back too.
  RegionBuffer covered;
  SaveRegion(s, 10, 1, 6, kScreenColumns, covered);
  DropShadow(s, 10, 10, 6, 61);
  FillRegion(s, 10, 10, 5, 60, Pair(s, kBodyPair), ' ');
  FillRegion(s, 10, 10, 1, 60, Pair(s, kTitlePair), ' ');
  WriteCentred(s, 12, 10, kRight, kKeepAttr,
               boot + kRootAutoexec + " has been copied to " + autoexecCopy);
  WriteCentred(s, 13, 10, kRight, kKeepAttr,
               boot + kRootConfig + " has been copied to " + configCopy);
  WriteCentred(s, 10, 10, kRight, Pair(s, kTitlePair), "Configuration List Full");
  s.host.Bell();
  s.host.Pause(kMessageMilliseconds);
  RestoreRegion(s, 10, 1, 6, kScreenColumns, covered);
}

// Choice 3: the root files become a new configuration, and the root is put back to the active
// configuration.
void AddRootAsConfiguration(Tav& tav) {
  Store& store = tav.store;
  LoopFlags& loop = tav.loop;
  // The root files are the new pair: with one of them missing nothing is added (and nothing
  // written), and the user is told which.
  if (!RootFilesPresent(tav)) return;
  loop.AddFromReconciliation = true;
  loop.LastSavedSlot = 0;  // tells a confirmed save from an add that ended without one
  AddConfiguration(tav);

  if (loop.ListWasFull) {
    KeepRootAsTemporaryFiles(tav);
  } else if (loop.LastSavedSlot != 0) {
    const int added = loop.LastSavedSlot;
    ReadSetupRecord(store);
    const std::string boot = store.setup.BootDrive();
    ReadSlot(store, added);
    const ConfigEntry entry = store.entry;
    // Files kept from a deleted entry of this slot and name keep their lines; the root
    // files' lines follow them.
    AppendPairWithoutRemarks(
        store, boot + kRootAutoexec, RequireStoredFile(store, entry, added, FilePart::Autoexec),
        boot + kRootConfig, RequireStoredFile(store, entry, added, FilePart::Config));
    // An entry that landed in the active configuration's slot goes to the root only now that
    // it holds the root files' lines.
    RefreshRootIfActive(tav, added);

    ReadSetupRecord(store);
    const int active = FindSlotByDescription(store, store.setup.ActiveDescription());
    if (active != 0) CopyDifferingPartsToRoot(store, active);
    RefreshStamps(store);
  }
  // Without a confirmed save the root files stay as they are: putting the active
  // configuration back would lose the changed root files with no copy of them kept.
  loop.AddFromReconciliation = false;
}

void CloseWarning(Tav& tav) {
  RestoreRegion(tav.screen, kTop, kLeft, kRows, kColumns, tav.rootWarning);
  HideCursor(tav.screen);
}

}  // namespace

void ShowRootWarning(Tav& tav) {
  Screen& s = tav.screen;
  const Store& store = tav.store;
  ShowCursor(s);
  SaveRegion(s, kTop, kLeft, kRows, kColumns, tav.rootWarning);
  FillRegion(s, kTop, kLeft, kRows, kColumns, Pair(s, kPanelPair), ' ');
  FillRegion(s, kTop, kLeft, 1, kColumns, Pair(s, kTitlePair), ' ');
  WriteCentred(s, 5, kLeft, kRight, Pair(s, kTitlePair),
               "WARNING!!!   WARNING!!!   WARNING!!!   WARNING!!!");

  const char* first = nullptr;
  const char* second = nullptr;
  if (store.AutoexecDiffers && store.ConfigDiffers) {
    first = "THE ACTIVE AUTOEXEC AND CONFIG FILES DO NOT";
    second = "MATCH THE CURRENT ROOT DIRECTORY FILES.";
  } else if (store.AutoexecDiffers) {
    first = "THE ACTIVE AUTOEXEC.BAT FILE DOES NOT MATCH";
    second = "THE CURRENT ROOT DIRECTORY AUTOEXEC.BAT FILE.";
  } else if (store.ConfigDiffers) {
    first = "THE ACTIVE CONFIG.SYS FILE DOES NOT MATCH";
    second = "THE CURRENT ROOT DIRECTORY CONFIG.SYS FILE.";
  }
  if (first != nullptr) {
    WriteCentred(s, 8, kLeft, kRight, Pair(s, kPanelPair), first);
    WriteCentred(s, 9, kLeft, kRight, kKeepAttr, second);
  }

  WriteCentred(s, 11, kLeft, kRight, Pair(s, kBodyPair),
               "Please enter the corresponding number to");
  WriteCentred(s, 12, kLeft, kRight, Pair(s, kBodyPair), "indicate your selection.");
}

void ReconcileRoot(Tav& tav, const std::string& word) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  LoopFlags& loop = tav.loop;

  loop.ActivationAllowed = false;
  DimCommandBar(s);
  WriteAt(s, 14, 15, Pair(s, kBodyPair), "1) Copy Current Selection Files to Root Directory");
  WriteAt(s, 15, 15, Pair(s, kBodyPair), "2) Copy Root Directory Files to Current Selection");
  WriteAt(s, 16, 15, Pair(s, kBodyPair), "3) Add Root Directory Files to Configuration List");
  WriteAt(s, 17, 15, Pair(s, kBodyPair), "4) Continue with " + word);
  WriteCentred(s, 19, kLeft, kRight, Pair(s, kBodyPair), "Enter Selection [1-4]:");
  CursorToWritePosition(s);

  // The digits 1 to 4 choose (typed keys only: an extended key's scan code is no digit the
  // user typed); Enter and Esc cancel; every other key is ignored without a sound. The clock
  // runs while no key is waiting.
  int choice = 0;
  for (;;) {
    const DosKey key = ReadCommandWhile(s, [&tav] { UpdateClock(tav); });
    if (key.Extended()) continue;
    if (key.ch >= '1' && key.ch <= '4') {
      choice = key.ch - '0';
      break;
    }
    if (key.ch == 13 || key.ch == 27) break;
  }

  if (choice == 0) {
    CloseWarning(tav);
    loop.ActivationAllowed = false;
    loop.ReenterLoop = true;
    ShowCommandBar(s);
    return;
  }

  switch (choice) {
    case 1: {
      ReadSetupRecord(store);
      const int active = FindSlotByAutoexecExt(store, store.setup.ActiveAutoexecExt());
      if (active != 0) CopyDifferingPartsToRoot(store, active);
      break;
    }
    case 2:
      CopyRootToActive(store);
      break;
    case 3:
      AddRootAsConfiguration(tav);
      break;
    default:  // 4: go on without copying
      break;
  }

  CloseWarning(tav);
  loop.ActivationAllowed = true;
  ShowCommandBar(s);
}

}  // namespace bv
