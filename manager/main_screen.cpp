#include "manager/main_screen.h"

#include <cstdio>

#include "activate/activate_selected.h"
#include "activate/flush_restart.h"
#include "host/process/program_end.h"
#include "manager/add_configuration.h"
#include "manager/delete_entry.h"
#include "manager/directory_viewer.h"
#include "manager/edit_files.h"
#include "manager/environment_viewer.h"
#include "manager/exit_screen.h"
#include "manager/list_view.h"
#include "manager/rename_entry.h"
#include "manager/root_reconciliation.h"
#include "manager/setup_screen.h"
#include "program/product.h"
#include "screen/command_input.h"
#include "screen/key_buttons.h"
#include "screen/key_labels.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kAccentPair = 1, kTitleBarPair = 2, kPanelPair = 3, kBodyPair = 8, kTitlePair = 9,
              kMenuPair = 12, kListPair = 13;

// The "Configuration Selection" frame.
constexpr int kFrameRow = 7, kFrameColumn = 6, kFrameRows = 14, kFrameColumns = 68;

constexpr uint8_t kLightShade = 176, kFullBlock = 219, kLowerHalfBlock = 220, kUpperHalfBlock = 223,
                  kUpTriangle = 30, kDownTriangle = 31;

// The word after "4) Continue with " in the reconciliation menu.
constexpr const char* kCopyingWord = "Copying Current Selection";
constexpr const char* kExitingWord = "Exiting to DOS";
constexpr const char* kExitingConfigWord = "Exiting To DOS";

std::string Cell1(uint8_t ch) { return std::string(1, static_cast<char>(ch)); }

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

std::string DateOf(const DosDateTime& now) {
  char year[8];
  std::snprintf(year, sizeof year, "%04d", now.year % 10000);
  return TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + std::string(year + 2, 2);
}

std::string TimeOf(const DosDateTime& now) {
  const int h = now.hour;
  const std::string minutes = TwoDigits(now.minute);
  if (h == 0) return "12:" + minutes + " am";
  if (h < 10) return " " + std::to_string(h) + ":" + minutes + " am";
  if (h < 12) return std::to_string(h) + ":" + minutes + " am";
  // Noon itself reads 12:00 am, every later minute of that hour pm.
  if (h == 12) return "12:" + minutes + (now.minute == 0 ? " am" : " pm");
  return std::to_string(h - 12) + ":" + minutes + " pm";
}

void Beep(Tav& tav) { tav.host.Bell(); }

// The commands that act on the highlighted entry only beep on an empty list.
bool NeedsEntry(int code) {
  switch (code) {
    case cmd::kEnter:
    case cmd::kF2:
    case cmd::kF3:
    case cmd::kF8:
    case cmd::kAltA:
    case cmd::kAltC:
    case cmd::kUp:
    case cmd::kDown:
    case cmd::kHome:
    case cmd::kEnd:
      return true;
    default:
      return false;
  }
}

void ShowWarningAndMenu(Tav& tav, const std::string& word) {
  ShowRootWarning(tav);
  ReconcileRoot(tav, word);
  RefreshStamps(tav.store);
}

void ActivateAndRestart(Tav& tav) {
  RootCheck(tav, kCopyingWord, kCopyingWord);
  // Only one file differing never stands in the way of a copy; both differing does, until the
  // menu has been answered with one of its choices.
  if (!tav.store.BothDiffer) tav.loop.ActivationAllowed = true;
  if (!tav.loop.ActivationAllowed) return;
  tav.loop.ActivationRefused = false;
  ActivateSelected(tav);
  if (!tav.loop.ActivationRefused) FlushAndRestart(tav);
}

void CopyOnly(Tav& tav) {
  RootCheck(tav, kCopyingWord, kCopyingWord);
  if (!tav.loop.ActivationAllowed) return;
  tav.loop.ActivationRefused = false;
  ActivateSelected(tav);
}

void DeleteHighlighted(Tav& tav) {
  Screen& s = tav.screen;
  UnhighlightBar(tav);
  if (DeleteEntry(tav)) {
    tav.list.BarRow = 9;
    tav.list.SelectedIndex = 1;
    FillRegion(s, 9, 8, 10, 45, Pair(s, kListPair), ' ');
    LoadList(tav);
    DrawListFromTop(tav);
  }
  HighlightBar(tav);
}

// One command; answers true when it leaves the loop.
bool Dispatch(Tav& tav, int code) {
  if (NeedsEntry(code) && tav.list.ListEmpty) {
    Beep(tav);
    return false;
  }
  Screen& s = tav.screen;
  switch (code) {
    case cmd::kEnter:
      ActivateAndRestart(tav);
      break;
    case cmd::kF1:
      AddConfiguration(tav);
      break;
    case cmd::kF2:
      ChangeEntry(tav);
      break;
    case cmd::kF3:
      DeleteHighlighted(tav);
      break;
    case cmd::kF4:
      ShowDirectoryViewer(tav);
      break;
    case cmd::kF5:
      ShowEnvironmentViewer(tav);
      break;
    case cmd::kF6:
      ShowProgramInformation(tav);
      break;
    case cmd::kF7:
      DimCommandBar(s);
      ChangeSetup(tav);
      ShowCommandBar(s);
      break;
    case cmd::kF8:
      CopyOnly(tav);
      break;
    case cmd::kF9:
      FlushAndRestart(tav);  // does not return
    case cmd::kF10:
    case cmd::kEsc:
      return true;
    case cmd::kAltA:
      EditStoredFile(tav, FilePart::Autoexec);
      RefreshStamps(tav.store);
      break;
    case cmd::kAltC:
      EditStoredFile(tav, FilePart::Config);
      RefreshStamps(tav.store);
      break;
    case cmd::kUp:
      MoveBarUp(tav);
      break;
    case cmd::kDown:
      MoveBarDown(tav);
      break;
    case cmd::kHome:
      MoveBarHome(tav);
      break;
    case cmd::kEnd:
      MoveBarEnd(tav);
      break;
    default:
      break;  // keys without a meaning here are ignored silently
  }
  return false;
}

// The command loop proper: one key at a time until F10 or Esc. A key the command reader does
// not translate leaves CommandCode as it was, so it repeats the command before it.
void RunCommands(Tav& tav) {
  Screen& s = tav.screen;
  tav.loop.AddingNew = false;
  tav.loop.ActivationRefused = false;
  bool leave = false;
  HideCursor(s);
  ShowCommandBar(s);
  while (!leave) {
    ReadCommandWhile(s, [&tav] { UpdateClock(tav); });
    leave = Dispatch(tav, s.CommandCode);
  }
}

}  // namespace

void ShowMainScreen(Tav& tav) {
  Screen& s = tav.screen;
  PaintBackdrop(s);

  ReadSetupRecord(tav.store);
  const std::string active = tav.store.setup.ActiveDescription();
  tav.loop.ShownActiveDescription = active;
  tav.list.HighlightedDescription = active;

  // The first interactive start after the first-run set-up asks for the settings at once.
  if (tav.store.setup.RunCount() == 1) {
    ChangeSetup(tav);
    RefreshStamps(tav.store);
  }

  DrawTitleLines(tav);
  DrawActiveLines(tav);
  ShowCommandBar(s);

  tav.list.BarRow = 9;
  tav.list.SelectedIndex = 1;
  DrawSelectionFrame(tav);
  LoadList(tav);
  DrawListFromTop(tav);
  HighlightBar(tav);

  // The first screen goes up whole, the clock and the hidden cursor of the command loop
  // included, before the count of this start is written: the record's synced replacement
  // then costs the user no wait for the screen.
  HideCursor(s);
  UpdateClock(tav);
  tav.host.ShowScreen();
  WritePendingSetupRecord(tav.store);

  RunCommandLoop(tav);

  CloseStore(tav.store);
  DrawExitScreen(tav);
  EndProgram(0);
}

void RunCommandLoop(Tav& tav) {
  Screen& s = tav.screen;
  for (;;) {
    RunCommands(tav);
    tav.loop.ReenterLoop = false;
    ShowCursor(s);
    RootCheck(tav, kExitingWord, kExitingConfigWord);
    // The reconciliation menu left with Enter or Esc calls the exit off.
    if (!tav.loop.ReenterLoop) break;
    DrawSelectionFrame(tav);
  }
  RestoreRegion(s, kFrameRow, kFrameColumn, kFrameRows, kFrameColumns, tav.selectionFrame);
  ShowCommandBar(s);
}

void DrawTitleLines(Tav& tav) {
  Screen& s = tav.screen;
  FillRegion(s, 1, 1, 1, kScreenColumns, Pair(s, kTitleBarPair), ' ');
  FillRegion(s, 22, 1, 1, kScreenColumns, Pair(s, kTitleBarPair), ' ');
  FillRegion(s, 2, 1, 4, kScreenColumns, Pair(s, kPanelPair), ' ');
  FillRegion(s, 23, 1, 3, kScreenColumns, Pair(s, kPanelPair), ' ');

  constexpr int kTitleColumn = 26;
  const std::string title = kProductBanner;
  WriteAt(s, 1, kTitleColumn, Pair(s, kTitleBarPair), title);
  // The initial letter of each word of the product name and the version stand out.
  const size_t versionStart = title.rfind(' ') + 1;
  for (size_t i = 0; i < versionStart; ++i) {
    if (title[i] != ' ' && (i == 0 || title[i - 1] == ' ')) {
      WriteAt(s, 1, kTitleColumn + static_cast<int>(i), Pair(s, kAccentPair), title.substr(i, 1));
    }
  }
  WriteAt(s, 1, kTitleColumn + static_cast<int>(versionStart), Pair(s, kAccentPair),
          title.substr(versionStart));

  WriteCentred(s, 22, 1, kScreenColumns, Pair(s, kAccentPair), "TAV Commands");
}

void DrawActiveLines(Tav& tav) {
  Screen& s = tav.screen;
  const std::string& shown = tav.loop.ShownActiveDescription;
  const int column = 40 - (static_cast<int>(shown.size()) + 13) / 2;
  FillRegion(s, 3, 1, 2, kScreenColumns, Pair(s, kBodyPair), ' ');
  const int labelForeground = s.MonochromeScreen ? 0 : 15;
  const int labelBackground = 7;
  const int textForeground = s.MonochromeScreen ? 7 : 11;
  const int textBackground = s.MonochromeScreen ? 0 : 1;
  const std::string text = " " + shown + " ";
  WriteAtColours(s, column, 3, "Active: ", labelForeground, labelBackground);
  WriteAtColours(s, column + 8, 3, text, textForeground, textBackground);
  WriteAtColours(s, column, 4, "Copied: ", labelForeground, labelBackground);
  WriteAtColours(s, column + 8, 4, text, textForeground, textBackground);
}

void DrawSelectionFrame(Tav& tav) {
  Screen& s = tav.screen;
  SaveRegion(s, kFrameRow, kFrameColumn, kFrameRows, kFrameColumns, tav.selectionFrame);
  FillRegion(s, kFrameRow, kFrameColumn, kFrameRows, kFrameColumns, Pair(s, kBodyPair), ' ');
  FillRegion(s, kFrameRow, kFrameColumn, 1, kFrameColumns, Pair(s, kTitlePair), ' ');
  WriteCentred(s, kFrameRow, kFrameColumn, 74, Pair(s, kTitlePair), "Configuration Selection");

  WriteAt(s, 9, 61, kKeepAttr, "Commands");
  WriteAt(s, 16, 60, kKeepAttr, "Edit Files");

  // Under the list box a bar, and right of it the scroll column; both are drawn once.
  FillRegion(s, 19, 8, 1, 45, Pair(s, kMenuPair), kLightShade);
  WriteAt(s, 9, 53, Pair(s, kMenuPair), Cell1(kUpTriangle));
  for (int row = 10; row <= 18; ++row) WriteAt(s, row, 53, Pair(s, kMenuPair), Cell1(kLightShade));
  WriteAt(s, 19, 53, Pair(s, kMenuPair), Cell1(kDownTriangle));

  // F1 Add, F2 Rename, F3 Delete, Alt-A Autoexec, Alt-C Config; ENTER to Execute flat.
  for (int record : {10, 13, 17, 20, 21}) ShowKeyButton(s, TavKeyLabel(record));
  ShowKeyPlain(s, TavKeyLabel(22));

  // The list box's shadow.
  WriteAt(s, 9, 54, 0x70, Cell1(kLowerHalfBlock));
  for (int row = 10; row <= 19; ++row) WriteAt(s, row, 54, kKeepAttr, Cell1(kFullBlock));
  WriteAt(s, 20, 9, kKeepAttr, std::string(54 - 9 + 1, static_cast<char>(kUpperHalfBlock)));

  FillRegion(s, 9, 8, 10, 45, Pair(s, kListPair), ' ');
  LoadList(tav);
  // Drawn again after a called-off exit, the list keeps the part the bar is in.
  DrawListAtBar(tav);
  HighlightBar(tav);
}

// The key wait calls this once as it begins and then as each minute turns, so the texts are
// built from the clock each time.
void UpdateClock(Tav& tav) {
  Screen& s = tav.screen;
  const DosDateTime now = tav.host.Now();
  WriteAt(s, 1, 3, Pair(s, kTitleBarPair), " " + DateOf(now) + " ");
  WriteAt(s, 1, 69, Pair(s, kTitleBarPair), " " + TimeOf(now) + " ");
}

std::string DateText(Tav& tav) { return DateOf(tav.host.Now()); }

std::string TimeText(Tav& tav) { return TimeOf(tav.host.Now()); }

void RootCheck(Tav& tav, const std::string& bothAndAutoexecWord, const std::string& configWord) {
  Store& store = tav.store;
  store.AutoexecDiffers = false;
  store.ConfigDiffers = false;
  store.BothDiffer = false;
  tav.loop.RootMatches = false;
  CompareWithRoot(store);
  if (!store.AutoexecDiffers && !store.ConfigDiffers) tav.loop.RootMatches = true;

  if (store.BothDiffer) {
    ShowWarningAndMenu(tav, bothAndAutoexecWord);
    // BothDiffer keeps its value: Enter decides on it.
    store.AutoexecDiffers = false;
    store.ConfigDiffers = false;
    return;
  }
  if (store.AutoexecDiffers) {
    ShowWarningAndMenu(tav, bothAndAutoexecWord);
    store.AutoexecDiffers = false;
  }
  if (store.ConfigDiffers) {
    ShowWarningAndMenu(tav, configWord);
    store.ConfigDiffers = false;
  }
}

}  // namespace bv
