#include "install/installer_flow.h"

#include "host/process/program_end.h"
#include "host/process/run_lock.h"
#include "install/distribution_files.h"
#include "install/fresh_install_marker.h"
#include "install/previous_version.h"
#include "install/read_before_writing.h"
#include "program/product.h"
#include "screen/field_editor.h"
#include "screen/key_buttons.h"
#include "store/switch_intent.h"

namespace bv {

namespace {

constexpr int kBackdropPair = 0, kTitleBarPair = 2, kLabelPair = 3, kBodyPair = 8;
constexpr int kDestinationFieldWidth = 25;
constexpr int kErrorWindowMilliseconds = 2000;
constexpr int kMessagePauseMilliseconds = 1000;

// Row 25 of the background.
constexpr char kNoticeLine[] =
    "INSTALL Copies TAV Into Its Directory - Your Boot Files Stay As They Are";

// The colours of TAV's StartScreen, with the installer's own field colours.
void ChooseColours(Installer& in) {
  Screen& s = in.screen;
  if (in.host.ColourDisplay()) {
    s.MonochromeScreen = false;
    SetFieldColours(s, 0x1E, 0x1B, ' ', true);
  } else {
    s.colours = kMonochromeTable;
    s.MonochromeScreen = true;
    SetFieldColours(s, 0x07, 0x07, ' ', true);
  }
}

void DrawBackground(Installer& in) {
  Screen& s = in.screen;
  FillRegion(s, 1, 1, kScreenRows, kScreenColumns, Pair(s, kBackdropPair), 176);
  FillRegion(s, 1, 1, 1, kScreenColumns, Pair(s, kBackdropPair), ' ');
  FillRegion(s, kScreenRows, 1, 1, kScreenColumns, Pair(s, kBackdropPair), ' ');
  WriteCentred(s, 1, 1, kScreenColumns, Pair(s, kTitleBarPair),
               std::string(kProductBanner) + " Installation");
  WriteCentred(s, kScreenRows, 1, kScreenColumns, Pair(s, kTitleBarPair), kNoticeLine);
}

// The destination must name its drive: a capital letter and a colon. Anything else (CTAV, a
// path of the current drive) would be made somewhere the user did not mean.
bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[0] >= 'A' && path[0] <= 'Z' && path[1] == ':';
}

void ShowDestinationError(Installer& in) {
  Screen& s = in.screen;
  in.host.Bell();
  DialogFrame error{11, 12, 5, 57, {}};
  OpenDialog(s, error, "Destination Path Error", false);
  WriteCentred(s, 13, 12, 68, Pair(s, kBodyPair), "Destination Path Must Specify Drive Letter");
  in.host.Pause(kErrorWindowMilliseconds);
  CloseDialog(s, error);
}

// "C:\" or "C:": a drive root.
bool NamesDriveRoot(const std::string& path) {
  return (path.size() == 2 || (path.size() == 3 && path[2] == '\\')) && path[1] == ':';
}

// The third form of a path that names a root, "C:\" (three characters, the third a
// backslash), loses its backslash while the files are installed: "C:".
bool IsRootForm(const std::string& path) { return path.size() == 3 && path[2] == '\\'; }

void RecordHomeDirectory(Installer& in) {
  DosDisk& disk = in.host.Disk();
  const std::string setupFile = InDestination(in, "TAV.CFG");
  SetupRecord record;
  Check(disk.ReadRecord(setupFile, kSetupRecordSize, 0, record.bytes.data()));
  // A root is recorded as the platform names it, C:\.
  record.SetHomeDirectory(in.RootDestination ? in.DestinationPath.substr(0, 2) + "\\"
                                             : in.DestinationPath);
  Check(disk.WriteRecord(setupFile, kSetupRecordSize, 0, record.bytes.data()));
}

// A switch a TAV in the destination began and did not end, finished or undone with the
// destination's own setup and list files.
void FinishSwitchInDestination(Installer& in) {
  Store& store = in.store;
  const std::string setupWas = store.setupFileName, listWas = store.listFileName;
  store.setupFileName = InDestination(in, "TAV.CFG");
  store.listFileName = InDestination(in, "TAV.DAT");
  FinishInterruptedSwitch(store);
  store.setupFileName = setupWas;
  store.listFileName = listWas;
}

}  // namespace

void AskDestinationPath(Installer& in) {
  Screen& s = in.screen;
  ShowCursor(s);
  DialogFrame dialog{5, 10, 16, 61, {}};
  OpenDialog(s, dialog, "TAV Installation", false);
  const int body = Pair(s, kBodyPair);
  WriteAt(s, 7, 15, body, "The installation will guide you through the process");
  WriteAt(s, 8, 15, body, "of setting up " + std::string(kProductBanner) + " onto your");
  WriteAt(s, 9, 15, body, "destination disk or hard drive.");
  WriteAt(s, 11, 15, body, "You can edit the default Destination Path, however,");
  WriteAt(s, 12, 15, body, "the Destination Path must include the Drive Letter.");
  WriteAt(s, 13, 15, body, "Otherwise, press ENTER to begin installation.");
  WriteAt(s, 15, 17, Pair(s, kLabelPair), "Destination Path:");
  ShowKeyButton(s, InstallKeyLabel(1));
  ShowKeyButton(s, InstallKeyLabel(2));

  in.DestinationPath = "C:\\TAV";
  DeclareField(s, 35, 15, kDestinationFieldWidth, 2, in.DestinationPath, 'U');
  int key = 0;
  for (;;) {
    key = EditFields(s);
    const bool accepted = HasDriveLetter(in.DestinationPath);
    if (!accepted) ShowDestinationError(in);
    if (key == field_key::kEsc || accepted) break;
  }
  DropFields(s);
  if (!in.DestinationPath.empty() && in.DestinationPath.back() == '\\') {
    in.DestinationPath.pop_back();
  }
  // A drive named alone is its root: TAV goes into C:\ itself, never into whatever directory
  // happens to be current on that drive.
  if (NamesDriveRoot(in.DestinationPath))
    in.DestinationPath = in.DestinationPath.substr(0, 2) + "\\";
  CloseDialog(s, dialog);

  if (key == field_key::kEsc) {
    RestorePlainScreen(in);
    WriteConsoleLines(in, {kProductBanner, "", "Installation Not Completed.", "", ""});
    EndProgram(0);
  }
  // One program at a time on the destination and its drive: a TAV or INSTALL that holds them
  // ends this one before anything is written there.
  HoldForRun(in.host.Disk(), in.DestinationPath);
  // The destination is held from here on. A switch of the active pair that a TAV there began
  // and did not end is finished or undone first, so that what is carried names the pair the
  // root holds.
  FinishSwitchInDestination(in);

  // A fresh installation that was stopped left its marker: what it copied (TAV.EXE among it)
  // is no earlier release, and it is completed as a fresh installation. Otherwise an earlier
  // release is installed there; so it is when an upgrade that was stopped left its work files,
  // whatever else it had done.
  const bool workFiles =
      FileExists(in, InDestination(in, "CFG.TMP")) || FileExists(in, InDestination(in, "DAT.TMP"));
  in.freshInstallLeft = !workFiles && FreshInstallLeft(in);
  if (!in.freshInstallLeft && (workFiles || FileExists(in, InDestination(in, "TAV.EXE")))) {
    SelectPreviousVersion(in);
  }
}

void InstallIntoDestination(Installer& in) {
  Screen& s = in.screen;
  DosDisk& disk = in.host.Disk();
  in.SourceDirectory = disk.CurrentDirectory();
  if (in.SourceDirectory == in.DestinationPath) {
    ReportNotCompleted(in, {"TAV Cannot Be Installed Onto Itself."});
    in.host.Bell();
    EndProgram(0);
  }

  // Nothing is written before everything the installation reads was read and found whole.
  ReadBeforeWriting(in);

  HideCursor(s);
  OpenDialog(s, in.progressWindow, "File Installation In Progress", false);

  in.RootDestination = false;
  in.DestinationDriveRoot.clear();
  if (IsRootForm(in.SourceDirectory)) in.SourceDirectory.pop_back();
  if (IsRootForm(in.DestinationPath)) {
    in.RootDestination = true;
    in.DestinationPath.pop_back();
  }
  in.DrivesDiffer = in.DestinationPath[0] != in.SourceDirectory[0];

  if (in.DestinationPath != in.SourceDirectory) {
    in.DestinationDriveRoot = std::string(1, in.DestinationPath[0]) + ":\\";
    // A root destination is installed into that root, whichever drive is current.
    if (in.DrivesDiffer || in.RootDestination) Check(disk.ChangeDirectory(in.DestinationDriveRoot));
    if (!in.RootDestination) {
      if (!DirectoryExists(in, in.DestinationPath)) {
        ShowStatus(in, "Creating " + in.DestinationPath);
        Check(disk.MakeDirectory(in.DestinationPath));
      }
      Check(disk.ChangeDirectory(in.DestinationPath));
      ClearStatus(in);
    }
  }

  const bool fresh = in.PreviousVersion == 0;
  if (in.freshInstallLeft) {
    ShowStatus(in, "Completing An Interrupted Installation");
    in.host.Pause(kMessagePauseMilliseconds);
    ClearStatus(in);
  } else if (fresh) {
    MarkFreshInstall(in);
  }
  InstallDistributionFiles(in);
  in.InstallationComplete = true;
  RecordHomeDirectory(in);
  if (fresh) UnmarkFreshInstall(in);
  CloseDialog(s, in.progressWindow);
}

void RunInstall(Installer& in) {
  StartScreenLibrary(in.screen);
  in.InstallationComplete = false;
  in.DrivesDiffer = false;
  in.PreviousVersion = 0;
  in.freshInstallLeft = false;
  ChooseColours(in);
  FillDistributionTable(in);
  DrawBackground(in);
  AskDestinationPath(in);
  InstallIntoDestination(in);
  RestorePlainScreen(in);
  if (in.InstallationComplete) {
    WriteConsoleLines(in, {kProductBanner, "", "Installation Has Been Completed.",
                           "Type TAV\xAE\xD9 To Begin.", "", ""});
  } else {
    ReportNotCompleted(in);
  }
  EndProgram(0);
}

}  // namespace bv
