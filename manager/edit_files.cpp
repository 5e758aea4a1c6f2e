#include "manager/edit_files.h"

#include <string>

#include "activate/start_failure_text.h"
#include "manager/entry_password.h"
#include "program/status_numbers.h"
#include "screen/command_input.h"
#include "store/store.h"

namespace bv {

namespace {

void ReportStartFailure(Tav& tav, int code) {
  Screen& s = tav.screen;
  tav.host.Bell();
  WriteWindow(s, 1, 1, "Not Able to Load Editor");
  if (const char* text = StartFailureText(code)) {
    WriteWindow(s, 2, 1, "DOS Error = " + std::to_string(code) + text);
  }
  WriteWindow(s, 4, 1, "Press Enter to Continue...");
  do {
    ReadCommand(s);
  } while (s.CommandCode != cmd::kEnter && s.CommandCode != cmd::kEsc);
}

}  // namespace

void EditStoredFile(Tav& tav, FilePart part) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  const int slot = FindSlotByDescription(store, tav.list.HighlightedDescription);
  if (slot == 0) return;
  if (!AskEntryPassword(tav)) return;
  const ConfigEntry entry = store.entry;
  // The name handed to the editor is checked as every stored file's name is: a record that
  // names no stored file is a missing one.
  RequireStoredFile(store, entry, slot, part);

  // The editor opens a file that starts with its header, and whatever the user did to the
  // first line is mended afterwards: in this slot's pair, whichever entries share its name.
  RepairSlotHeaders(store, slot);
  OpenWindow(s, 1, 1, kScreenRows, kScreenColumns, 7, 7, 0, 1);
  ShowCursor(s);

  ReadSetupRecord(store);
  // The bare name: the home directory is the current one, for the editor as well.
  const int result =
      tav.host.RunProgramOnFile(store.setup.EditorPath(), StoredFileName(entry, part));
  if (result != kDosOk) ReportStartFailure(tav, result);

  RepairSlotHeaders(store, slot);
  RemoveWindow(s);
  HideCursor(s);
}

}  // namespace bv
