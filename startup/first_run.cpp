#include "startup/first_run.h"

#include "host/process/program_end.h"
#include "program/status_numbers.h"
#include "screen/command_input.h"
#include "screen/field_editor.h"
#include "startup/offered_editor.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kBodyPair = 8, kTitlePair = 9;
constexpr size_t kBootDriveLength = 3;
constexpr int kRefusalMilliseconds = 2000;
constexpr char kComspec[] = "COMSPEC=";
constexpr char kProposedBootDrive[] = "C:\\";

// The windows of the first run have neither frame, shadow nor window mark: the rectangle is
// filled in the dialog body's colours with the title row in the title colours. Their texts
// are centred between the window's first column and the column just past its last one.
struct PlainWindow {
  int row, column, height, width;
  RegionBuffer covered;
  int CentreRight() const { return column + width; }
};

void OpenPlainWindow(Screen& s, PlainWindow& w, const std::string& title) {
  SaveRegion(s, w.row, w.column, w.height, w.width, w.covered);
  FillRegion(s, w.row, w.column, w.height, w.width, Pair(s, kBodyPair), ' ');
  FillRegion(s, w.row, w.column, 1, w.width, Pair(s, kTitlePair), ' ');
  WriteCentred(s, w.row, w.column, w.CentreRight(), Pair(s, kTitlePair), title);
}

void ClosePlainWindow(Screen& s, const PlainWindow& w) {
  RestoreRegion(s, w.row, w.column, w.height, w.width, w.covered);
}

void WriteCentredIn(Screen& s, const PlainWindow& w, int row, const std::string& text) {
  WriteCentred(s, row, w.column, w.CentreRight(), Pair(s, kBodyPair), text);
}

std::string Cut(const std::string& text) { return text.substr(0, kBootDriveLength); }

// One field of the first run: kind 2, mode U, holding `text` when it opens; whichever key
// ends the edit, the field's text is taken. Answers that key.
int RunField(Screen& s, int row, int column, int width, std::string& text) {
  DeclareField(s, column, row, width, 2, text, 'U');
  const int key = EditFields(s);
  DropFields(s);
  return key;
}

// The line below the screen when the user leaves a root file's path window with Esc.
std::string NoRootFileLine(const std::string& article, const std::string& name,
                           const std::string& bootDrive) {
  return "TAV needs " + article + " " + name + " on drive " + bootDrive.substr(0, 1) +
         ": to manage it (an empty one will do).";
}

// The command processor's path from COMSPEC, or nothing when the environment holds none.
bool FindCommandProcessor(Tav& tav, std::string* path) {
  std::string text = FirstEnvironmentString(tav.host.EnvironmentBlock(), tav.env);
  while (text.rfind(kComspec, 0) != 0 && !tav.env.EnvironmentEnd) {
    text = NextEnvironmentString(tav.host.EnvironmentBlock(), tav.env);
  }
  if (text.rfind(kComspec, 0) != 0) return false;
  *path = text.substr(sizeof kComspec - 1);
  return true;
}

// A command processor on a floppy drive: the window stays on the screen as the program ends.
[[noreturn]] void RefuseFloppy(Tav& tav) {
  Screen& s = tav.screen;
  HideCursor(s);
  PlainWindow w{10, 15, 6, 50, {}};
  OpenPlainWindow(s, w, "TAVPRO Installation Halted");
  WriteCentredIn(s, w, 12, "TAVPRO Cannot Be Installed On A Floppy Drive.");
  WriteCentredIn(s, w, 13, "Installation Is For Non-Removeable Disk ONLY.");
  WriteCentredIn(s, w, 14, "System Halted.");
  tav.host.Bell();
  tav.host.Pause(kRefusalMilliseconds);
  ShowCursor(s);
  EndProgram(0);
}

// A floppy drive, and an empty entry, which names no drive at all.
bool RefusedBootDrive(const std::string& entry) {
  return entry.empty() || entry[0] == 'A' || entry[0] == 'B';
}

// The boot drive entry: refused texts are run again as they stand, with the bell.
std::string EnterBootDrive(Tav& tav, const std::string& bootDrive) {
  Screen& s = tav.screen;
  PlainWindow w{10, 20, 4, 40, {}};
  OpenPlainWindow(s, w, "Boot Drive Designation");
  WriteAt(s, 12, 29, Pair(s, kBodyPair), "Enter Boot Drive:");
  std::string entry = bootDrive;
  for (;;) {
    RunField(s, 12, 47, 4, entry);
    if (!RefusedBootDrive(entry)) break;
    tav.host.Bell();
  }
  ClosePlainWindow(s, w);
  return Cut(entry);
}

// Asks until the user confirms a boot drive.
std::string ConfirmBootDrive(Tav& tav, std::string bootDrive) {
  Screen& s = tav.screen;
  for (;;) {
    PlainWindow w{10, 10, 5, 60, {}};
    OpenPlainWindow(s, w, "Boot Drive Detection");
    WriteCentredIn(s, w, 12, "Is Your Designated Boot Drive Is Drive " + bootDrive + " ?");
    WriteCentredIn(s, w, 13, "Confirm [Y/N]: ");
    CursorToWritePosition(s);
    ShowCursor(s);
    const bool yes = AskYesNoKey(s);
    ClosePlainWindow(s, w);
    if (yes) return bootDrive;
    bootDrive = EnterBootDrive(tav, bootDrive);
  }
}

// What differs between the searches for the two root files.
struct RootFileSearch {
  const char* name;        // AUTOEXEC.BAT
  const char* title;       // of the search window
  const char* pathTitle;   // of the path window, the drive letter follows
  const char* pathPrompt;  // of the path window
  int promptColumn, fieldColumn;
  bool cursorForPath;  // the cursor is shown for the path entry
  // Esc in the path window ends the program, writing nothing (nothing is written before both
  // files are found): without the file there is nothing for TAV to manage, and the window has
  // no other way out. The article of the line that says so.
  const char* article;
};

const RootFileSearch kAutoexecSearch{"AUTOEXEC.BAT",
                                     "Default Autoexec.Bat Installation",
                                     "File Not Found On Drive ",
                                     "Enter Path For AUTOEXEC.BAT: ",
                                     18,
                                     47,
                                     true,
                                     "an"};
const RootFileSearch kConfigSearch{"CONFIG.SYS",
                                   "Default Config.Sys Installation",
                                   " File Not Found On Drive ",
                                   "Enter Path For CONFIG.SYS: ",
                                   19,
                                   46,
                                   false,
                                   "a"};

// The directory search of the root file; the last match decides. A search the disk cannot
// make ends the run: a drive that cannot be read is no drive without the file.
bool RootFileFound(Tav& tav, const std::string& bootDrive, const std::string& name) {
  DosDisk& disk = tav.host.Disk();
  FindState state;
  FindEntry entry;
  bool found = false;
  int result = disk.FindFirst(bootDrive + name, attr::kArchive, &state, &entry);
  for (; result == kDosOk; result = disk.FindNext(&state, &entry)) found = entry.name == name;
  if (result != kNoMoreFiles && result != kFileNotFound && result != kPathNotFound) Check(result);
  return found;
}

// Looks for the root file on the boot drive and asks for another drive until it is found.
// Of a typed path only its first three characters survive.
std::string LocateRootFile(Tav& tav, std::string bootDrive, const RootFileSearch& search) {
  Screen& s = tav.screen;
  for (;;) {
    HideCursor(s);
    PlainWindow w{10, 17, 4, 46, {}};
    OpenPlainWindow(s, w, search.title);
    WriteCentredIn(s, w, 12, std::string("Locating ") + search.name + " on Drive " + bootDrive);
    const bool found = RootFileFound(tav, bootDrive, search.name);
    if (!found) {
      if (search.cursorForPath) ShowCursor(s);
      PlainWindow path{10, 10, 4, 60, {}};
      OpenPlainWindow(s, path, search.pathTitle + bootDrive.substr(0, 1));
      WriteAt(s, 12, search.promptColumn, Pair(s, kBodyPair), search.pathPrompt);
      std::string entry = bootDrive;
      const int key = RunField(s, 12, search.fieldColumn, 15, entry);
      if (key == field_key::kEsc) {
        HideCursor(s);
        EndProgram(0, NoRootFileLine(search.article, search.name, bootDrive));
      }
      bootDrive = Cut(entry);
      ClosePlainWindow(s, path);
    }
    ClosePlainWindow(s, w);
    if (found) return bootDrive;
  }
}

// The root file as the user wrote it, kept in the home directory before the first run
// rewrites it without its remarks and empty lines: a byte-for-byte copy with its stamp. A
// file of that name that is there already (an earlier first run's copy, the user's own) is
// left as it is.
void KeepOriginal(Store& store, const std::string& root, const std::string& backupName) {
  const std::string backup = InHomeDirectory(store, backupName);
  // Only a copy cleanly not there is made: one the disk cannot look at is never replaced.
  uint8_t attributes = 0;
  const int looked = store.host.Disk().GetAttributes(backup, &attributes);
  if (looked == kDosOk) return;
  if (looked != kFileNotFound && looked != kPathNotFound) Check(looked);
  CopyFileWithStamp(store, root, backup);
}

// Stores the root file as the DEFAULT pair's part under a fresh header, less its empty and
// remark lines, and keeps the original beside it. Both parts are written back over the root
// files afterwards, as one pair.
void StoreDefaultPart(Tav& tav, const std::string& bootDrive, const char* rootName,
                      const char* title, const std::string& storedName,
                      const std::string& backupName, FilePart part) {
  Screen& s = tav.screen;
  Store& store = tav.store;
  const std::string root = bootDrive + rootName;
  const std::string stored = InHomeDirectory(store, storedName);
  HideCursor(s);
  PlainWindow w{10, 10, 4, 60, {}};
  OpenPlainWindow(s, w, title);
  WriteCentredIn(s, w, 12, "Copying " + root + " to " + stored);
  CopyFileWithStamp(store, root, stored);
  KeepOriginal(store, root, backupName);
  ReheadStoredFile(store, stored, store.setup.ActiveDescription(), part);
  ClosePlainWindow(s, w);
}

}  // namespace

std::string ProposedBootDrive(const std::string& commandProcessor) {
  const size_t lastBackslash = commandProcessor.rfind('\\');
  if (lastBackslash == std::string::npos) return kProposedBootDrive;
  return Cut(commandProcessor.substr(0, lastBackslash + 1));
}

std::string FirstRunSetup(Tav& tav) {
  std::string commandProcessor;
  const bool haveComspec = FindCommandProcessor(tav, &commandProcessor);
  // Only the two capitals are tested, as the command processor's path is spelled.
  if (haveComspec && !commandProcessor.empty() &&
      (commandProcessor[0] == 'A' || commandProcessor[0] == 'B')) {
    RefuseFloppy(tav);
  }
  std::string bootDrive =
      ConfirmBootDrive(tav, ProposedBootDrive(haveComspec ? commandProcessor : ""));

  bootDrive = LocateRootFile(tav, bootDrive, kAutoexecSearch);
  // A drive entered here is not searched for AUTOEXEC.BAT again; should it lack one, the copy
  // below fails with the run-time error report.
  bootDrive = LocateRootFile(tav, bootDrive, kConfigSearch);

  StoreDefaultPart(tav, bootDrive, "AUTOEXEC.BAT", "Default Autoexec.Bat Installation",
                   "DEFAULT.A01", "AUTOEXEC.BAK", FilePart::Autoexec);
  StoreDefaultPart(tav, bootDrive, "CONFIG.SYS", "Default Config.Sys Installation", "DEFAULT.C01",
                   "CONFIG.BAK", FilePart::Config);
  // The root files are written back from the stored copies, stamps included, as one pair: a
  // failure leaves both as they were or both cleaned, never one of each.
  Store& store = tav.store;
  CopyPairToRootOf(store, bootDrive, InHomeDirectory(store, "DEFAULT.A01"),
                   InHomeDirectory(store, "DEFAULT.C01"));

  // Whatever slot 1 held is taken over; its sizes, times, dates and password stay as read.
  ReadSlot(store, 1);
  store.entry.SetDescription(store.setup.ActiveDescription());
  store.entry.SetFileName("DEFAULT");
  store.entry.SetAutoexecExt("A01");
  store.entry.SetConfigExt("C01");
  WriteSlot(store, 1);
  // Written with the rest of the setup record, so the setup screen that follows offers it.
  OfferEditorFromEnvironment(tav);
  return bootDrive;
}

}  // namespace bv
