#include "manager/import_pair.h"

#include <vector>

#include "manager/file_exists.h"
#include "screen/command_input.h"
#include "screen/field_editor.h"
#include "screen/key_buttons.h"
#include "screen/key_labels.h"
#include "store/file_found.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kValuePair = 2, kPanelPair = 3, kBodyPair = 8, kTitlePair = 9;

// Key label records of these windows.
constexpr int kYesButton = 33, kNoButton = 34;
constexpr int kFieldButton = 35, kPreviousButton = 36, kImportExitButton = 37;

constexpr int kMessageMilliseconds = 2000;
constexpr int kCopyMilliseconds = 500;

// The root names under BootDrive, and the names the import offers and the progress window
// shows: those of drive C:, whatever the boot drive is.
constexpr char kRootAutoexec[] = "AUTOEXEC.BAT";
constexpr char kRootConfig[] = "CONFIG.SYS";
constexpr char kDefaultImportAutoexec[] = "C:\\AUTOEXEC.BAT";
constexpr char kDefaultImportConfig[] = "C:\\CONFIG.SYS";

// The root file of a part, under BootDrive.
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

}  // namespace

bool RootFilesPresent(Tav& tav) {
  Store& store = tav.store;
  ReadSetupRecord(store);
  bool present = true;
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const std::string path = store.setup.BootDrive() + RootName(part);
    if (FileFound(tav.host.Disk(), path)) continue;
    present = false;
    ShowNotFound(
        tav.screen,
        part == FilePart::Autoexec ? "Root AUTOEXEC.BAT Not Found" : "Root CONFIG.SYS Not Found",
        path);
  }
  return present;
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
