#include "manager/add_configuration.h"

#include <string>

#include "manager/entry_fields.h"
#include "manager/list_view.h"
#include "manager/save_entry.h"
#include "screen/dialog.h"
#include "screen/field_editor.h"
#include "screen/key_buttons.h"
#include "screen/key_labels.h"
#include "store/dos_name.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kFieldPair = 7, kBodyPair = 8;

// Key label records of the dialog.
constexpr int kAddContinueButton = 11, kAddExitButton = 12;

constexpr int kMessageMilliseconds = 2000;

// Runs the Add dialog's three fields and writes their values back into their areas; answers
// the key that ended the form.
int RunAddFields(Tav& tav) {
  Screen& s = tav.screen;
  const EditState& e = tav.edit;
  const int endKey = RunEntryFields(tav, 13, 17, 15);
  WriteAt(s, 13, 17, Pair(s, kFieldPair), e.EditDescription);
  WriteAt(s, 15, 25, Pair(s, kFieldPair), e.EditFileName);
  WriteAt(s, 15, 46, Pair(s, kFieldPair), std::string(e.EditPassword.size(), '*'));
  return endKey;
}

}  // namespace

void AddConfiguration(Tav& tav) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  LoopFlags& loop = tav.loop;
  EditState& e = tav.edit;

  DimCommandBar(s);
  loop.ListWasFull = false;
  loop.AddingNew = true;
  e.EditDescription.clear();
  e.EditPassword.clear();

  const int slot = FindFreeSlot(store);
  if (slot == 0) {
    loop.ListWasFull = true;
    loop.AddingNew = false;
    DialogFrame full{11, 20, 5, 41, {}};
    OpenDialog(s, full, "Add New Configuration", false);
    WriteCentred(s, 13, full.column, full.Right(), kKeepAttr, "Configuration List Is Full.");
    s.host.Bell();
    s.host.Pause(kMessageMilliseconds);
    CloseDialog(s, full);
    ShowCommandBar(s);
    return;
  }
  e.workingSlot = slot;

  ShowCursor(s);
  DialogFrame d{10, 10, 10, 61, {}};
  OpenDialog(s, d, "Add New Configuration", true);
  ShowKeyButton(s, TavKeyLabel(kAddContinueButton));
  ShowKeyButton(s, TavKeyLabel(kAddExitButton));
  WriteCentred(s, 12, d.column, d.Right(), Pair(s, kBodyPair), "Configuration Description");
  WriteAt(s, 15, 14, Pair(s, kBodyPair), "File Name:");
  WriteAt(s, 15, 36, Pair(s, kBodyPair), "Password:");
  FillRegion(s, 13, 17, 1, 45, Pair(s, kFieldPair), ' ');
  FillRegion(s, 15, 25, 1, 8, Pair(s, kFieldPair), ' ');
  FillRegion(s, 15, 46, 1, 20, Pair(s, kFieldPair), ' ');
  e.EditFileName = "CONFIG" + std::to_string(slot);
  WriteAt(s, 15, 25, Pair(s, kFieldPair), e.EditFileName);

  // The file name becomes part of two file names in the home directory, so a name that is not
  // a DOS base name is refused before anything is written, and the fields run again. Esc on a
  // name still refused leaves the dialog, as N at the save question would.
  for (;;) {
    const int endKey = RunAddFields(tav);
    bool abandon = e.EditDescription.empty();
    if (!abandon) {
      if (IsDosBaseName(e.EditFileName)) break;
      ShowInvalidFileName(tav);
      abandon = endKey == field_key::kEsc;
    }
    if (abandon) {
      loop.AddingNew = false;
      CloseDialog(s, d);
      HideCursor(s);
      ShowCommandBar(s);
      return;
    }
  }

  e.OldFileName = e.EditFileName;
  SaveEntry(tav);
  CloseDialog(s, d);
  HideCursor(s);

  if (!loop.AddFromReconciliation) {
    UnhighlightBar(tav);
    LoadList(tav);
    tav.list.BarRow = 9;
    tav.list.SelectedIndex = 1;
    DrawListFromTop(tav);
    HighlightBar(tav);
    RefreshStamps(store);
  }
  loop.AddingNew = false;
  ShowCommandBar(s);
}

}  // namespace bv
