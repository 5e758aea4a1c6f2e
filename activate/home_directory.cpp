#include "activate/home_directory.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "host/process/program_end.h"
#include "host/process/run_lock.h"
#include "program/status_numbers.h"
#include "store/file_found.h"

namespace bv {

namespace {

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

// Whether a directory search for the setup file over ordinary files (not hidden, not system)
// finds it in the directory, under any spelling of its name. The name INSTALL gave it is
// looked for first, which lists no directory. A PATH entry that leads nowhere holds none; a
// directory or a setup file the disk cannot look at ends the run, never passes for a directory
// without one.
bool HoldsSetupFile(DosDisk& disk, const std::string& directory) {
  const std::string path = directory + "\\TAV.CFG";
  if (!FileFound(disk, path)) return false;
  uint8_t attributes = 0;
  Check(disk.GetAttributes(path, &attributes));
  return (attributes & (attr::kHidden | attr::kSystem)) == 0;
}

// An entry that names its directory from a drive's root (C:\TAV) means the same directory
// whatever drive and directory an earlier entry made current.
bool NamesDirectoryFromRoot(const std::string& entry) {
  return entry.size() >= 3 && std::isalpha(static_cast<unsigned char>(entry[0])) &&
         entry[1] == ':' && (entry[2] == '\\' || entry[2] == '/');
}

}  // namespace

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

void HoldHomeForRun(Tav& tav) {
  DosDisk& disk = tav.host.Disk();
  // Without a setup file there is no home to hold.
  if (!FileFound(disk, "TAV.CFG")) return;
  HoldForRun(disk, disk.CurrentDirectory());
  disk.RemoveStaleTemporaryFiles(disk.CurrentDirectory());
}

}  // namespace bv
