#include "manager/setup_screen.h"

#include <array>
#include <cstdint>
#include <string>

#include "manager/file_exists.h"
#include "screen/command_input.h"
#include "screen/dialog.h"
#include "screen/field_editor.h"
#include "screen/key_buttons.h"
#include "screen/key_labels.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kValuePair = 2, kPanelPair = 3, kBodyPair = 8, kValueAreaPair = 18, kOptionPair = 19;
constexpr int kFieldButton = 27, kPreviousButton = 28, kExitButton = 29;
constexpr uint8_t kHorizontalLine = 196;
constexpr int kLabelColumn = 12, kValueColumn = 40;
constexpr int kMessageMilliseconds = 2000;
constexpr int kCacheMilliseconds = 1500;

// One line of the screen: its row, its label (27 characters, so every label ends in column
// 38), the width of its field, and where its value lives in the work fields and in the setup
// record.
struct SetupLine {
  int row;
  const char* label;
  int width;
  std::string SetupValues::*value;
  std::string (SetupRecord::*get)() const;
  void (SetupRecord::*set)(const std::string&);
};

constexpr int kLineCount = 8;
// The first six lines decide the change flag on their own; the two cache lines only while a
// cache is in use.
constexpr int kFirstCacheLine = 6;

const std::array<SetupLine, kLineCount> kLines{{
    {9, "     Designated Boot Drive:", 30, &SetupValues::BootDrive, &SetupRecord::BootDrive,
     &SetupRecord::SetBootDrive},
    {10, "     TAV Default Directory:", 30, &SetupValues::HomeDirectory,
     &SetupRecord::HomeDirectory, &SetupRecord::SetHomeDirectory},
    {11, "   Your Editor Path & Name:", 30, &SetupValues::EditorPath, &SetupRecord::EditorPath,
     &SetupRecord::SetEditorPath},
    {12, "Reboot Options [Warm/Cold]:", 2, &SetupValues::RebootMode, &SetupRecord::RebootMode,
     &SetupRecord::SetRebootMode},
    {13, "Root Config ReadOnly [Y/N]:", 2, &SetupValues::RootReadOnly, &SetupRecord::RootReadOnly,
     &SetupRecord::SetRootReadOnly},
    {14, "  Using A Disk Cache [Y/N]:", 2, &SetupValues::UsingCache, &SetupRecord::UsingCache,
     &SetupRecord::SetUsingCache},
    {16, "      Disk Cache File Name:", 30, &SetupValues::CacheFileName,
     &SetupRecord::CacheFileName, &SetupRecord::SetCacheFileName},
    {17, "Cache Buffer Flush Command:", 30, &SetupValues::CacheFlushCommand,
     &SetupRecord::CacheFlushCommand, &SetupRecord::SetCacheFlushCommand},
}};

// The option letters stand out in their labels.
struct OptionLetter {
  int row, column;
  const char* letter;
};
constexpr std::array<OptionLetter, 6> kOptionLetters{{
    {12, 28, "W"},
    {12, 33, "C"},
    {13, 34, "Y"},
    {13, 36, "N"},
    {14, 34, "Y"},
    {14, 36, "N"},
}};

void DrawSetupScreen(Screen& s, DialogFrame& d) {
  // The window mark of this dialog stands one cell further right than the pattern's.
  OpenDialog(s, d, "Change TAV Setup", false);
  MarkWindow(s, 7, 8);

  FillRegion(s, 15, 9, 1, 62, Pair(s, kBodyPair), kHorizontalLine);
  WriteCentred(s, 15, 9, 71, Pair(s, kPanelPair), " Disk Cache Users Only ");

  ShowKeyButton(s, TavKeyLabel(kFieldButton));
  ShowKeyButton(s, TavKeyLabel(kPreviousButton));
  ShowKeyButton(s, TavKeyLabel(kExitButton));

  for (const SetupLine& line : kLines) {
    WriteAt(s, line.row, kLabelColumn, line.row == 9 ? Pair(s, kBodyPair) : kKeepAttr, line.label);
  }
  for (const OptionLetter& o : kOptionLetters) {
    WriteAt(s, o.row, o.column, Pair(s, kOptionPair), o.letter);
  }
  for (const SetupLine& line : kLines) {
    FillRegion(s, line.row, kValueColumn, 1, line.width, Pair(s, kValueAreaPair), ' ');
  }
}

// The "Editor Path Error " window with its beep, for two seconds.
void ShowEditorPathError(Screen& s) {
  s.host.Bell();
  DialogFrame d{12, 10, 5, 61, {}};
  OpenDialog(s, d, "Editor Path Error ", false);
  WriteCentred(s, 14, d.column, d.Right(), Pair(s, kBodyPair),
               "Editor Not Found - Check Editor Path and/or Name");
  s.host.Pause(kMessageMilliseconds);
  CloseDialog(s, d);
}

// The eight fields in screen order; whichever key ends the run, the values are taken.
void RunSetupFields(Screen& s, SetupValues& values) {
  for (const SetupLine& line : kLines) {
    DeclareField(s, kValueColumn, line.row, line.width, 2, values.*line.value, 'U');
  }
  EditFields(s);
  DropFields(s);
}

void MakeReadOnly(Store& store, const std::string& path) {
  if (!IsReadOnly(store, path)) SetAttributes(store, path, attr::kReadOnly);
}

}  // namespace

void ChangeSetup(Tav& tav) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  ReadSetupRecord(store);

  ShowCursor(s);
  DialogFrame d{7, 6, 15, 69, {}};
  DrawSetupScreen(s, d);

  SetupValues values;
  for (const SetupLine& line : kLines) {
    values.*line.value = (store.setup.*line.get)();
    WriteAt(s, line.row, kValueColumn, line.row == 9 ? Pair(s, kValuePair) : kKeepAttr,
            values.*line.value);
  }

  // There is no way out of the screen until the editor field names an existing file; Esc
  // only ends the current run of the fields.
  for (;;) {
    RunSetupFields(s, values);
    if (FileExists(tav, values.EditorPath)) break;
    ShowEditorPathError(s);
  }

  bool changed = false;
  for (int i = 0; i < kFirstCacheLine; ++i) {
    if (values.*kLines[i].value != (store.setup.*kLines[i].get)()) changed = true;
  }
  if (values.RebootMode != "W") values.RebootMode = "C";
  if (values.RootReadOnly != "Y") values.RootReadOnly = "N";
  if (values.UsingCache != "Y") {
    values.UsingCache = "N";
    values.CacheFileName.clear();
    values.CacheFlushCommand.clear();
  } else {
    for (int i = kFirstCacheLine; i < kLineCount; ++i) {
      if (values.*kLines[i].value != (store.setup.*kLines[i].get)()) changed = true;
    }
  }

  if (changed) SaveSetup(tav, values);

  // Turning the setting to "N" makes no file writable here; the next copy to the root does.
  if (store.setup.RootReadOnly() == "Y") {
    const std::string bootDrive = store.setup.BootDrive();
    MakeReadOnly(store, bootDrive + "AUTOEXEC.BAT");
    MakeReadOnly(store, bootDrive + "CONFIG.SYS");
  }

  CloseDialog(s, d);
  HideCursor(s);
}

void SaveSetup(Tav& tav, const SetupValues& values) {
  Screen& s = tav.screen;
  Store& store = tav.store;

  ShowCursor(s);
  DialogFrame d{10, 15, 5, 51, {}};
  OpenDialog(s, d, "Save TAV Setup", true);
  WriteAt(s, 12, 26, kKeepAttr, "Save Setup Changes [Y/N]:");
  if (AskYesNoField(s, 12, 52, "Y", false)) {
    // The setters cut each value to its stored width: a two-letter answer keeps one letter.
    for (const SetupLine& line : kLines) (store.setup.*line.set)(values.*line.value);
    WriteSetupRecord(store);
    if (store.setup.UsingCache() == "Y") tav.host.Pause(kCacheMilliseconds);
  } else {
    ReadSetupRecord(store);  // the changes are dropped
  }
  CloseDialog(s, d);
  HideCursor(s);
}

}  // namespace bv
