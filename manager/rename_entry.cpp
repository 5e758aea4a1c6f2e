#include "manager/rename_entry.h"

#include <cctype>
#include <string>

#include "host/process/program_end.h"
#include "manager/entry_fields.h"
#include "manager/entry_password.h"
#include "manager/file_exists.h"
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

constexpr int kPanelPair = 3, kFieldPair = 7, kBodyPair = 8;

// Key label records of the dialog.
constexpr int kFieldButton = 14, kPreviousButton = 15, kExitButton = 16;

// "CONFIG1.A01  212  01/03/92  09:05:04": the stored file and its size and stamp as the entry
// last recorded them.
std::string InformationLine(const ConfigEntry& entry, FilePart part) {
  const bool autoexec = part == FilePart::Autoexec;
  return StoredFileName(entry, part) + "  " +
         std::to_string(autoexec ? entry.AutoexecSize() : entry.ConfigSize()) + "  " +
         (autoexec ? entry.AutoexecDate() : entry.ConfigDate()) + "  " +
         (autoexec ? entry.AutoexecTime() : entry.ConfigTime());
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The stored file of the slot that already stands under the new file name, or "" when neither
// does. A name that differs from the old one in case alone names the entry's own files.
std::string TakenStoredFile(Tav& tav, const ConfigEntry& entry, const std::string& newName) {
  if (SameIgnoringCase(newName, entry.FileName())) return "";
  DosDisk& disk = tav.host.Disk();
  ConfigEntry renamed = entry;
  renamed.SetFileName(newName);
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    // The path from the one checked place: an extension that is not the slot's names nothing.
    const std::string path = StoredFilePath(tav.store, renamed, tav.edit.workingSlot, part);
    if (path.empty()) continue;
    bool file = false, directory = false;
    Check(disk.LookUpFile(path, &file));
    if (!file) Check(disk.LookUpDirectory(path, &directory));
    if (file || directory) return StoredFileName(renamed, part);
  }
  return "";
}

void DrawDialog(Tav& tav, DialogFrame& d, const ConfigEntry& entry) {
  Screen& s = tav.screen;
  const EditState& e = tav.edit;
  OpenDialog(s, d, "Rename Highlighted Configuration", true);
  for (int record : {kFieldButton, kPreviousButton, kExitButton}) {
    ShowKeyButton(s, TavKeyLabel(record));
  }
  WriteCentred(s, 11, d.column, d.Right(), Pair(s, kBodyPair), "Configuration Description");
  WriteAt(s, 14, 14, Pair(s, kBodyPair), "File Name:");
  WriteAt(s, 14, 36, Pair(s, kBodyPair), "Password: ");
  WriteAt(s, 16, 15, Pair(s, kPanelPair), "Autoexec Info:");
  WriteAt(s, 17, 15, Pair(s, kPanelPair), "  Config Info:");
  FillRegion(s, 12, 18, 1, 45, Pair(s, kFieldPair), ' ');
  FillRegion(s, 14, 25, 1, 8, Pair(s, kFieldPair), ' ');
  FillRegion(s, 14, 46, 1, 20, Pair(s, kFieldPair), ' ');
  WriteAt(s, 12, 18, Pair(s, kFieldPair), e.EditDescription);
  WriteAt(s, 14, 25, Pair(s, kFieldPair), e.EditFileName);
  WriteAt(s, 14, 46, Pair(s, kFieldPair), std::string(e.EditPassword.size(), '*'));
  WriteAt(s, 16, 30, Pair(s, kBodyPair), InformationLine(entry, FilePart::Autoexec));
  WriteAt(s, 17, 30, kKeepAttr, InformationLine(entry, FilePart::Config));
}

// Whether the values typed may be saved; a file name that may not is refused in a window and
// the fields run again.
bool FileNameRefused(Tav& tav, const ConfigEntry& entry) {
  const std::string& name = tav.edit.EditFileName;
  if (name == entry.FileName()) return false;
  if (!IsDosBaseName(name)) {
    ShowInvalidFileName(tav);
    return true;
  }
  const std::string taken = TakenStoredFile(tav, entry, name);
  if (taken.empty()) return false;
  ShowFieldRefusal(tav, "File Name Already In Use",
                   {taken + " Already Exists", "Choose Another File Name"});
  return true;
}

// Whether a save would copy a stored file that is not there over a root file: the entry is
// the active configuration for that part (its extension is the active one), and the re-heading
// would make the missing file afresh holding its header alone. Each such file is named in a
// window ("Stored CONFIG.SYS Not Found") and the save is refused.
bool ActiveStoredFileMissing(Tav& tav, const ConfigEntry& entry) {
  Store& store = tav.store;
  ReadSetupRecord(store);
  const int slot = tav.edit.workingSlot;
  bool missing = false;
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const bool autoexec = part == FilePart::Autoexec;
    const std::string active =
        autoexec ? store.setup.ActiveAutoexecExt() : store.setup.ActiveConfigExt();
    if ((autoexec ? entry.AutoexecExt() : entry.ConfigExt()) != active) continue;
    const std::string path = StoredFilePath(store, entry, slot, part);
    if (!path.empty() && FileExists(tav, path)) continue;
    missing = true;
    const std::string root = autoexec ? "AUTOEXEC.BAT" : "CONFIG.SYS";
    ShowFieldRefusal(tav, "Stored " + root + " Not Found",
                     {StoredFileName(entry, part) + " Not Found.",
                      "Saving Would Leave The Root " + root + " Empty"});
  }
  return missing;
}

}  // namespace

void ChangeEntry(Tav& tav) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  EditState& e = tav.edit;

  DimCommandBar(s);
  e.OldFileName.clear();
  const int slot = FindSlotByDescription(store, tav.list.ListTexts[tav.list.SelectedIndex]);
  if (slot == 0 || !AskEntryPassword(tav)) {
    ShowCommandBar(s);
    return;
  }
  e.workingSlot = slot;
  const ConfigEntry entry = store.entry;
  e.EditDescription = entry.Description();
  e.EditFileName = entry.FileName();
  e.EditPassword = entry.Password();

  ShowCursor(s);
  DialogFrame d{9, 10, 13, 61, {}};
  DrawDialog(tav, d, entry);

  // A change that may not be saved is refused in a window before anything is written, and the
  // fields run again; Esc while it is still refused leaves the dialog with nothing written, as
  // N at the save question would.
  bool save = false;
  for (;;) {
    const int endKey = RunEntryFields(tav, 12, 18, 14);
    const bool changed = e.EditDescription != entry.Description() ||
                         e.EditFileName != entry.FileName() || e.EditPassword != entry.Password();
    // An empty description marks a free slot: saving it would drop the entry from the list
    // and leave its files behind, so it is taken as no change at all, as in the add dialog.
    if (!changed || e.EditDescription.empty()) break;
    if (!FileNameRefused(tav, entry) && !ActiveStoredFileMissing(tav, entry)) {
      save = true;
      break;
    }
    if (endKey == field_key::kEsc) break;
  }

  if (save) {
    e.OldFileName = entry.FileName();
    SaveEntry(tav);
    CloseDialog(s, d);
    HideCursor(s);
    LoadList(tav);
    UnhighlightBar(tav);
    HighlightBar(tav);
  } else {
    CloseDialog(s, d);
    HideCursor(s);
  }
  ShowCommandBar(s);
}

}  // namespace bv
