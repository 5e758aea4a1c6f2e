#include "startup/startup.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "host/process/program_end.h"
#include "host/process/run_lock.h"
#include "program/product.h"
#include "startup/first_run.h"
#include "startup/handovers.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr size_t kEnvironmentStringLimit = 255;
constexpr size_t kCommandTailLimit = 127;

std::string EnvironmentStringAt(Tav& tav) {
  const std::vector<std::string> block = tav.host.EnvironmentBlock();
  std::string text;
  if (tav.env.position < block.size()) {
    text = block[tav.env.position].substr(0, kEnvironmentStringLimit);
    ++tav.env.position;
  }
  tav.env.EnvironmentEnd = tav.env.position >= block.size();
  return text;
}

// The PATH list split at every ";"; empty entries stay in place (they are skipped later).
std::vector<std::string> PathEntries(const std::string& list) {
  std::vector<std::string> entries;
  std::string entry;
  for (char c : list) {
    if (c == ';') {
      entries.push_back(entry);
      entry.clear();
    } else {
      entry += c;
    }
  }
  entries.push_back(entry);
  return entries;
}

// The text of the first environment string that begins with "PATH=". The environment readers
// cut every string at 255 characters, but a host's PATH is often longer and the TAV directory
// may stand at its end, so the search takes the whole string.
std::string PathList(Tav& tav) {
  for (const std::string& text : tav.host.EnvironmentBlock()) {
    if (text.rfind("PATH=", 0) == 0) return text.substr(5);
  }
  return "";
}

// The console of a DOS program that has not set up its screen: light grey on black, the
// underline cursor, the whole screen as its text area, cleared.
void ClearConsole(Tav& tav) {
  Screen& s = tav.screen;
  SetCursorType(s, 3);
  FillRegion(s, 1, 1, kScreenRows, kScreenColumns, 0x07, ' ');
  PlaceCursor(s, 1, 1);
}

void ReportNotInstalled(Tav& tav) {
  ClearConsole(tav);
  WriteAt(tav.screen, 1, 1, 0x07, std::string(kProductBanner) + " Has Not Been Installed.");
  WriteAt(tav.screen, 2, 1, 0x07, "Type INSTALL \xAE\xD9 To Begin Installation.");
  PlaceCursor(tav.screen, 3, 1);
  EndProgram(0);
}

// HomeDirectory holds 30 characters; a cut path would name another directory and the stored
// files would be looked for in the wrong place, so TAV does not run from such a directory.
void RefuseLongHomeDirectory(Tav& tav, const std::string& home) {
  Screen& s = tav.screen;
  ClearConsole(tav);
  WriteAt(s, 1, 1, 0x07, "TAV Cannot Run From " + home);
  // A path long enough runs on into the next row; the second line comes below all of it.
  const int next = WriteColumn(s) == 1 ? WriteRow(s) : WriteRow(s) + 1;
  WriteAt(s, next, 1, 0x07, "The TAV Directory Path Must Not Be Longer Than 30 Characters.");
  PlaceCursor(s, next + 1, 1);
  EndProgram(0);
}

// Whether a directory search for the setup file over ordinary files (not hidden, not system)
// finds it in the directory, under any spelling of its name. The name INSTALL gave it is
// looked for first, which lists no directory.
bool HoldsSetupFile(DosDisk& disk, const std::string& directory) {
  const std::string path = directory + "\\TAV.CFG";
  if (!disk.FileExists(path)) return false;
  uint8_t attributes = 0;
  return disk.GetAttributes(path, &attributes) == 0 &&
         (attributes & (attr::kHidden | attr::kSystem)) == 0;
}

// An entry that names its directory from a drive's root (C:\TAV) means the same directory
// whatever drive and directory an earlier entry made current.
bool NamesDirectoryFromRoot(const std::string& entry) {
  return entry.size() >= 3 && std::isalpha(static_cast<unsigned char>(entry[0])) &&
         entry[1] == ':' && (entry[2] == '\\' || entry[2] == '/');
}

}  // namespace

std::string FirstEnvironmentString(Tav& tav) {
  tav.env.position = 0;
  return EnvironmentStringAt(tav);
}

std::string NextEnvironmentString(Tav& tav) { return EnvironmentStringAt(tav); }

std::string CommandTail(Tav& tav) { return tav.host.CommandTail().substr(0, kCommandTailLimit); }

void LocateHomeDirectory(Tav& tav) {
  DosDisk& disk = tav.host.Disk();
  const std::vector<std::string> entries = PathEntries(PathList(tav));
  // Every entry that holds the setup file is made current in turn, so the last one is the
  // home. When every entry names its directory from a drive's root, none depends on the ones
  // before it: the search goes from the end and stops at the first entry holding the file,
  // and the directories before it are never looked into. A relative entry takes its meaning
  // from the entry made current before it, so then the entries are gone through in order.
  const bool fromRoots = std::all_of(entries.begin(), entries.end(), [](const std::string& e) {
    return e.empty() || NamesDirectoryFromRoot(e);
  });
  if (fromRoots) {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      if (entry->empty() || !HoldsSetupFile(disk, *entry)) continue;
      // A drive-qualified entry makes its drive current as well; ChangeDirectory does both.
      Check(disk.ChangeDirectory(*entry));
      return;
    }
    return;
  }
  for (const std::string& entry : entries) {
    if (!entry.empty() && HoldsSetupFile(disk, entry)) Check(disk.ChangeDirectory(entry));
  }
}

void StartTav(Tav& tav) {
  tav.env = EnvironmentReader{};

  tav.RunInteractive = true;
  tav.loop.ActivationAllowed = true;
  tav.loop.ReenterLoop = false;
  tav.loop.AddFromReconciliation = false;

  LocateHomeDirectory(tav);
}

void HoldHomeForRun(Tav& tav) {
  DosDisk& disk = tav.host.Disk();
  // Without a setup file there is no home to hold.
  if (!disk.FileExists("TAV.CFG")) return;
  HoldForRun(disk, disk.CurrentDirectory());
  disk.RemoveStaleTemporaryFiles(disk.CurrentDirectory());
}

void StartScreens(Tav& tav) {
  // The screen library asks the display what it is, which brings up the terminal: only now.
  StartScreenLibrary(tav.screen);
  StartScreen(tav.screen);
}

void RunTav(Tav& tav) {
  StartTav(tav);
  // One program at a time on a home directory and its drive: a second one ends here, before
  // it has drawn or written anything.
  HoldHomeForRun(tav);
  StartScreens(tav);
  DosDisk& disk = tav.host.Disk();

  HandleCommandLine(tav);
  if (!tav.RunInteractive) EndProgram(0);

  // The setup file opened here stays open for OpenStore.
  if (disk.OpenKept(tav.store.setupFileName, &tav.store.setupFile) != 0) ReportNotInstalled(tav);

  const std::string home = disk.CurrentDirectory();
  if (home.size() > kHomeDirectoryCapacity) RefuseLongHomeDirectory(tav, home);

  OpenStore(tav.store);
  // The count of this start is written once the main screen is up (ShowMainScreen).
  LoadSetup(
      tav.store, [&tav] { return FirstRunSetup(tav); }, /*deferCount=*/true);
  // The boot drive is written too: held from now on, and cleared of what killed runs left.
  const std::string boot = tav.store.setup.BootDrive();
  HoldDriveForRun(disk, boot);
  disk.RemoveStaleTemporaryFiles(boot);
  ShowMainScreen(tav);
  EndProgram(0);
}

}  // namespace bv
