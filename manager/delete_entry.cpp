#include "manager/delete_entry.h"

#include <source_location>

#include "host/process/program_end.h"
#include "manager/entry_password.h"
#include "manager/list_view.h"
#include "manager/main_screen.h"
#include "program/status_numbers.h"
#include "screen/command_input.h"
#include "screen/dialog.h"
#include "screen/key_buttons.h"
#include "screen/key_labels.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kPanelPair = 3, kFieldPair = 7, kBodyPair = 8;

// Key label records of the two questions.
constexpr int kYesButton = 18, kNoButton = 19;

// Both questions stand in the same place: the text, the name under it, the question and its
// two buttons. The cursor waits after the question.
void OpenQuestion(Tav& tav, DialogFrame& d, const std::string& title, const std::string& label,
                  const std::string& name, const std::string& question) {
  Screen& s = tav.screen;
  ShowCursor(s);
  OpenDialog(s, d, title, true);
  WriteCentred(s, 11, d.column, d.Right(), Pair(s, kPanelPair), label);
  WriteCentred(s, 12, d.column, d.Right(), Pair(s, kFieldPair), " " + name + " ");
  ShowKeyButton(s, TavKeyLabel(kYesButton));
  ShowKeyButton(s, TavKeyLabel(kNoButton));
  WriteCentred(s, 14, d.column, d.Right(), Pair(s, kBodyPair), question);
  CursorToWritePosition(s);
}

// Y or N in either case, Esc as N; every other key, Enter included, is ignored without a
// sound, and the clock keeps running while the question waits.
bool AnswerYes(Tav& tav) {
  YesNoKeys keys;
  keys.escapeMeansNo = true;
  keys.whileWaiting = [&tav] { UpdateClock(tav); };
  return AskYesNoKey(tav.screen, keys);
}

// A stored file the user has removed already is as good as deleted.
void DeleteIfThere(Tav& tav, const std::string& name,
                   std::source_location site = std::source_location::current()) {
  const int result = tav.host.Disk().Delete(name);
  if (result != kFileNotFound) Check(result, site);
}

}  // namespace

bool DeleteEntry(Tav& tav) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  bool EntryDeleted = false;
  DimCommandBar(s);
  UnhighlightBar(tav);

  const int slot = FindSlotByDescription(store, tav.list.ListTexts[tav.list.SelectedIndex]);
  if (slot == 0 || !AskEntryPassword(tav)) {
    ShowCommandBar(s);
    return EntryDeleted;
  }
  const std::string description = store.entry.Description();

  DialogFrame d{9, 13, 10, 54, {}};
  OpenQuestion(tav, d, "Delete A Configuration", "Configuration Description", description,
               "Delete this Description [Y/N]: ");
  if (AnswerYes(tav)) {
    ReadSlot(store, slot);
    const std::string fileName = store.entry.FileName();
    store.entry.SetDescription("");  // the length byte alone: a free slot
    WriteSlot(store, slot);
    EntryDeleted = true;
    DeleteStoredFiles(tav, slot, fileName);
  }
  CloseDialog(s, d);
  HideCursor(s);
  ShowCommandBar(s);
  return EntryDeleted;
}

void DeleteStoredFiles(Tav& tav, int slot, const std::string& name) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  DialogFrame d{9, 13, 10, 54, {}};
  OpenQuestion(tav, d, "Delete DOS Files", "Configuration FileName", name,
               "Delete Autoexec.Bat & Config.Sys [Y/N]: ");
  const bool yes = AnswerYes(tav);
  CloseDialog(s, d);
  HideCursor(s);
  if (!yes) return;  // the files stay, for a later entry of this slot and name to find

  const int found = FindSlotByFileNameFrom(store, name, slot, true);
  if (found == 0) return;
  const ConfigEntry entry = store.entry;
  // A record that names no stored file has none to delete.
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const std::string path = StoredFilePath(store, entry, found, part);
    if (!path.empty()) DeleteIfThere(tav, path);
  }
}

}  // namespace bv
