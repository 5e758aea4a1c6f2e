// The program-wide state of INSTALL, held in one struct and passed by reference so that a test
// can run a whole installation in-process on the virtual machine, and the few things every
// step of the installation shares: the status line of the progress window, the existence
// tests, the names of files in the destination and the source, and the plain screen with the
// closing reports.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "screen/dialog.h"
#include "screen/screen.h"
#include "store/store.h"

namespace bv {

// One entry of the distribution file table: the name in the source directory and the name it
// is installed under. An empty source name is passed over.
struct DistributionEntry {
  std::string source;
  std::string target;
};

// What the upgrade knows of the work files in the destination (see data_upgrade.h).
struct UpgradeState {
  bool setupLeft = false;     // CFG.TMP was there when the installation began
  bool listLeft = false;      // DAT.TMP was there when the installation began
  bool listPutAside = false;  // DAT.TMP made by this run, with the setup file
  bool alreadyDone = false;   // TAV.CFG merged and TAV.DAT converted by the run that was stopped
};

struct Installer {
  explicit Installer(Host& h) : host(h), screen(h), store(h) {}
  Installer(const Installer&) = delete;
  Installer& operator=(const Installer&) = delete;

  Host& host;
  Screen screen;
  Store store;  // the store's record and text code; its files are named in the destination

  std::string DestinationPath;  // "C:\TAV"; a drive root shortened to "C:" while installing
  std::string SourceDirectory;  // the directory INSTALL was started from, "A:\" or "A:"
  // 0: no earlier release found; 1: v1.0 to v1.2, 2: v2.0 to v2.5, 3: v2.6.
  int PreviousVersion = 0;
  bool InstallationComplete = false;
  bool freshInstallLeft = false;  // the destination holds the marker of a stopped fresh install
  bool DrivesDiffer = false;
  bool RootDestination = false;
  std::string DestinationDriveRoot;
  std::vector<DistributionEntry> DistributionTable;
  UpgradeState upgrade;
  DialogFrame progressWindow{11, 10, 5, 61, {}};
};

// The status line of the progress window: row 13, columns 10 to 69. A message is centred
// between columns 10 and 70 in colour pair 8 and brought to the terminal at once, so that the
// user sees what is being done while it is done.
void ShowStatus(Installer& in, const std::string& text);
void ClearStatus(Installer& in);

// A file or a directory is there when the disk finds it: "file not found" and "path not found"
// are the only answers taken for absence, and any other error ends in the run-time error
// report, so that nothing is decided from a read that failed.
bool FileExists(Installer& in, const std::string& path);
bool DirectoryExists(Installer& in, const std::string& path);

// DestinationPath + "\" + name and SourceDirectory + "\" + name (no second backslash after a
// root such as C:\).
std::string InDestination(const Installer& in, const std::string& name);
std::string InSource(const Installer& in, const std::string& name);

// The plain screen: cursor shown, light grey on black, the whole screen cleared, the cursor
// at the top left.
void RestorePlainScreen(Installer& in);

// Writes lines on the plain screen from the cursor's row on, as the console writes them, and
// leaves the cursor at the start of the row after the last.
void WriteConsoleLines(Installer& in, const std::vector<std::string>& lines);

// Restores the plain screen and writes the report of an installation that has not been
// completed: the banner, an empty line, "Installation Has Not Been Completed.", the lines
// given, two empty lines.
void ReportNotCompleted(Installer& in, const std::vector<std::string>& moreLines = {});

}  // namespace bv
