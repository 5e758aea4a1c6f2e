#include "manager/add_configuration.h"

#include <cstdint>
#include <vector>

#include "host/process/program_end.h"
#include "manager/list_view.h"
#include "manager/main_screen.h"
#include "screen/command_input.h"
#include "screen/dialog.h"
#include "screen/field_editor.h"
#include "screen/key_buttons.h"
#include "screen/key_labels.h"
#include "store/dos_name.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kValuePair = 2, kPanelPair = 3, kFieldPair = 7, kBodyPair = 8, kTitlePair = 9;

// Key label records of these dialogs.
constexpr int kAddContinueButton = 11, kAddExitButton = 12;
constexpr int kYesButton = 33, kNoButton = 34;
constexpr int kFieldButton = 35, kPreviousButton = 36, kImportExitButton = 37;

constexpr int kMessageMilliseconds = 2000;
constexpr int kCopyMilliseconds = 500;
constexpr int kCacheMilliseconds = 1500;

// The root names under BootDrive, and the names the import offers and the progress window
// shows: those of drive C:, whatever the boot drive is.
constexpr char kRootAutoexec[] = "AUTOEXEC.BAT";
constexpr char kRootConfig[] = "CONFIG.SYS";
constexpr char kDefaultImportAutoexec[] = "C:\\AUTOEXEC.BAT";
constexpr char kDefaultImportConfig[] = "C:\\CONFIG.SYS";

// A dialog's rectangle (shadow included) and the cells it covers while it is open.
std::string RootName(FilePart part) {
  return part == FilePart::Autoexec ? kRootAutoexec : kRootConfig;
}

// The not-found window of the import: the dialog pattern on (10, 20, 5, 41) without a mark,
// the path and " Not Found." in the middle, two seconds with a beep.
void ShowNotFound(Screen& s, const std::string& title, const std::string& path) {
  DialogFrame d{10, 20, 5, 41, {}};
  OpenDialog(s, d, title, false);
  WriteCentred(s, 12, d.column, d.Right(), Pair(s, kBodyPair), path + " Not Found.");
  s.host.Bell();
  s.host.Pause(kMessageMilliseconds);
  CloseDialog(s, d);
}

// The progress window's two lines, each on a row refilled with blanks first.
void ProgressTitle(Screen& s, const std::string& text) {
  FillRegion(s, 13, 10, 1, 60, Pair(s, kTitlePair), ' ');
  WriteCentred(s, 13, 10, 70, Pair(s, kTitlePair), text);
}

void ProgressLine(Screen& s, const std::string& text) {
  FillRegion(s, 15, 10, 1, 60, Pair(s, kBodyPair), ' ');
  WriteCentred(s, 15, 10, 70, Pair(s, kBodyPair), text);
}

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

bool FileExists(Tav& tav, const std::string& path) {
  DosDisk& disk = tav.host.Disk();
  if (!disk.FileExists(path)) return false;
  // Reading the first byte opens the file for reading; an empty file opens too and only
  // reports the read past its end.
  uint8_t first = 0;
  const int result = disk.ReadRecord(path, 1, 0, &first);
  return result == kDosOk || result == kDiskReadError;
}

void ShowFieldRefusal(Tav& tav, const std::string& title, const std::vector<std::string>& lines) {
  Screen& s = tav.screen;
  // The cursor of the fields would stand inside the window's texts.
  HideCursor(s);
  DialogFrame d{11, 15, 6, 51, {}};
  OpenDialog(s, d, title, false);
  int row = 13;
  for (const std::string& line : lines) {
    WriteCentred(s, row++, d.column, d.Right(), kKeepAttr, line);
  }
  s.host.Bell();
  s.host.Pause(kMessageMilliseconds);
  CloseDialog(s, d);
  ShowCursor(s);
}

void ShowInvalidFileName(Tav& tav) {
  ShowFieldRefusal(
      tav, "Invalid File Name",
      {"A File Name Has 1 To 8 Characters, No Blanks",
       "And None Of  \\ / : * ? \" < > | . + , ; = [ ]", "Nor Is It A Device Such As NUL Or CON"});
}

int RunEntryFields(Tav& tav, int descriptionRow, int descriptionColumn, int nameRow) {
  Screen& s = tav.screen;
  EditState& e = tav.edit;
  DeclareField(s, descriptionColumn, descriptionRow, 45, 2, e.EditDescription, 'L');
  DeclareField(s, 25, nameRow, 8, 2, e.EditFileName, 'U');
  DeclareField(s, 46, nameRow, 20, 2, e.EditPassword, 'L', true);
  const int endKey = EditFields(s);  // whichever key ended it, the values are taken as they are
  DropFields(s);
  return endKey;
}

void RefreshRootIfActive(Tav& tav, int slot) {
  Store& store = tav.store;
  ReadSlot(store, slot);
  ReadSetupRecord(store);
  const ConfigEntry entry = store.entry;
  const bool autoexec = entry.AutoexecExt() == store.setup.ActiveAutoexecExt();
  const bool config = entry.ConfigExt() == store.setup.ActiveConfigExt();
  if (autoexec || config) {
    const std::string description = entry.Description();
    {
      // The root pair and the record naming it switch together (ending signals wait).
      EndSignalsHeld held;
      // The root pair switches as one, whichever of its files the entry is active for.
      CopyPairToRoot(store,
                     autoexec ? RequireStoredFile(store, entry, slot, FilePart::Autoexec) : "",
                     config ? RequireStoredFile(store, entry, slot, FilePart::Config) : "");
      tav.loop.ShownActiveDescription = description;
      ReadSetupRecord(store);
      store.setup.SetActiveDescription(description);
      if (autoexec) store.setup.SetActiveAutoexecExt(entry.AutoexecExt());
      if (config) store.setup.SetActiveConfigExt(entry.ConfigExt());
      WriteSetupRecord(store);
    }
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

bool RootFilesPresent(Tav& tav) {
  Store& store = tav.store;
  ReadSetupRecord(store);
  bool present = true;
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const std::string path = store.setup.BootDrive() + RootName(part);
    if (tav.host.Disk().FileExists(path)) continue;
    present = false;
    ShowNotFound(
        tav.screen,
        part == FilePart::Autoexec ? "Root AUTOEXEC.BAT Not Found" : "Root CONFIG.SYS Not Found",
        path);
  }
  return present;
}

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
    e.AutoexecExisted = disk.FileExists(RequireStoredFile(store, saved, slot, FilePart::Autoexec));
    e.ConfigExisted = disk.FileExists(RequireStoredFile(store, saved, slot, FilePart::Config));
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

bool ChooseNewPairSource(Tav& tav, NewPairSource* source) {
  Screen& s = tav.screen;
  const std::string description = tav.edit.EditDescription;

  source->adding = DialogFrame{9, 10, 11, 61, {}};
  DialogFrame& adding = source->adding;
  OpenDialog(s, adding, "Adding New Configuration", false);
  WriteCentred(s, 11, adding.column, adding.Right(), Pair(s, kPanelPair),
               "Configuration Description");
  WriteCentred(s, 12, adding.column, adding.Right(), Pair(s, kValuePair), " " + description + " ");
  ShowKeyButton(s, TavKeyLabel(kYesButton));
  ShowKeyButton(s, TavKeyLabel(kNoButton));
  // The question comes last, so that the write position stands right after it.
  WriteCentred(s, 14, adding.column, adding.Right(), Pair(s, kBodyPair),
               "Would You Like To Import An Existing Configuration");
  WriteCentred(s, 15, adding.column, adding.Right(), Pair(s, kBodyPair),
               "For This Configuration [Y/N]: ");
  CursorToWritePosition(s);
  HideCursor(s);
  YesNoKeys question;
  question.bellOnOtherKeys = true;
  question.echoAnswer = true;
  question.echoAttr = Pair(s, kBodyPair);
  bool import = AskYesNoKey(s, question);
  ShowCursor(s);

  std::string* paths = source->paths;
  paths[0] = kDefaultImportAutoexec;
  paths[1] = kDefaultImportConfig;
  source->importWindow = DialogFrame{11, 10, 10, 61, {}};
  DialogFrame& importWindow = source->importWindow;
  source->importOpened = import;
  if (import) {
    OpenDialog(s, importWindow, "Import Configuration Information", false);
    WriteCentred(s, 13, importWindow.column, importWindow.Right(), Pair(s, kBodyPair),
                 "Enter The Full Drive, File Name, and Path For Each");
    WriteAt(s, 15, 14, Pair(s, kBodyPair), "Import AUTOEXEC.BAT:");
    WriteAt(s, 16, 14, Pair(s, kBodyPair), "  Import CONFIG.SYS:");
    FillRegion(s, 15, 35, 1, 30, Pair(s, kValuePair), ' ');
    FillRegion(s, 16, 35, 1, 30, Pair(s, kValuePair), ' ');
    WriteAt(s, 15, 35, Pair(s, kValuePair), paths[0]);
    WriteAt(s, 16, 35, Pair(s, kValuePair), paths[1]);
    ShowKeyButton(s, TavKeyLabel(kFieldButton));
    ShowKeyButton(s, TavKeyLabel(kPreviousButton));
    ShowKeyButton(s, TavKeyLabel(kImportExitButton));
    static const char* const kNotFoundTitles[2] = {"Import AUTOEXEC.BAT Not Found",
                                                   "Import CONFIG.SYS Not Found"};
    bool found[2] = {false, false};
    for (;;) {
      DeclareField(s, 35, 15, 30, 2, paths[0], 'U');
      DeclareField(s, 35, 16, 30, 2, paths[1], 'U');
      const int exitKey = EditFields(s);
      DropFields(s);
      for (int i = 0; i < 2; ++i) {
        if (paths[i].empty()) continue;  // an empty path keeps its mark
        found[i] = FileExists(tav, paths[i]);
        if (!found[i]) ShowNotFound(s, kNotFoundTitles[i], paths[i]);
      }
      if (exitKey == field_key::kEsc) {
        import = false;  // Esc takes the root files instead
        break;
      }
      // A path emptied after it was found keeps its mark, but names nothing to copy from.
      if (found[0] && found[1] && !paths[0].empty() && !paths[1].empty()) break;
    }
  }
  source->import = import;
  if (!import && !RootFilesPresent(tav)) {
    if (source->importOpened) CloseDialog(s, importWindow);
    CloseDialog(s, adding);
    return false;
  }
  return true;
}

void FillNewPair(Tav& tav, const NewPairSource& source) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  const EditState& e = tav.edit;
  const ConfigEntry entry = store.entry;  // the working slot's new record, not yet written
  const int slot = e.workingSlot;
  const std::string description = entry.Description();

  ReadSetupRecord(store);
  DialogFrame progress{13, 10, 5, 61, {}};
  OpenDialog(s, progress, "", false);
  const FilePart parts[2] = {FilePart::Autoexec, FilePart::Config};
  const bool existed[2] = {e.AutoexecExisted, e.ConfigExisted};
  // The two stored files are filled as one, once both are known: nothing is written while
  // the second question waits.
  std::vector<FileContents> filled;
  for (int i = 0; i < 2; ++i) {
    const FilePart part = parts[i];
    const std::string stored = StoredFileName(entry, part);
    const std::string storedPath = RequireStoredFile(store, entry, slot, part);
    bool copy = true;
    if (existed[i]) {
      // Files kept from a deleted entry of this slot and name: overwrite them only when asked.
      s.host.Bell();
      ShowCursor(s);
      ProgressTitle(s, "Configuration File Already Exists");
      ProgressLine(s, "Overwrite " + stored + " [Y/N]: ");
      CursorToWritePosition(s);
      copy = AskYesNoKey(s);
    }
    if (copy) {
      // A new file holds its header alone before the lines come, and so does a kept one the
      // user lets go.
      std::string sourcePath;
      if (source.import) {
        sourcePath = source.paths[i];
        ProgressTitle(s, "Copying Import Configuration");
        ProgressLine(s, "Copying " + sourcePath + " To " + stored);
      } else {
        sourcePath = store.setup.BootDrive() + RootName(part);
        ProgressTitle(s, "Copying Root Drive Configuration");
        ProgressLine(
            s, std::string("Copying ") +
                   (part == FilePart::Autoexec ? kDefaultImportAutoexec : kDefaultImportConfig) +
                   " To " + stored);
      }
      filled.push_back(
          {storedPath,
           WithLinesAppended(store, sourcePath, TextFileBytes({HeaderLine(description, part)}))});
      tav.host.Pause(kCopyMilliseconds);
    } else {
      // Kept: its former lines under the new header.
      bool there = false;
      filled.push_back({storedPath, ReheadedBytes(store, storedPath, description, part, &there)});
    }
    if (existed[i]) HideCursor(s);
  }
  ReplaceFilesTogether(store, filled);

  CloseDialog(s, progress);
  if (source.importOpened) CloseDialog(s, source.importWindow);
  CloseDialog(s, source.adding);
  tav.loop.AddingNew = false;
}

}  // namespace bv
