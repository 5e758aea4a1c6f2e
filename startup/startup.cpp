#include "startup/startup.h"

#include <string>

#include "activate/home_directory.h"
#include "activate/run_start.h"
#include "host/process/program_end.h"
#include "host/process/run_lock.h"
#include "manager/main_screen.h"
#include "program/product.h"
#include "program/status_numbers.h"
#include "startup/command_line.h"
#include "startup/first_run.h"
#include "store/file_found.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr size_t kCommandTailLimit = 127;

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

}  // namespace

std::string CommandTail(Tav& tav) { return tav.host.CommandTail().substr(0, kCommandTailLimit); }

void RunTav(Tav& tav) {
  StartTav(tav);
  // One program at a time on a home directory and its drive: a second one ends here, before
  // it has drawn or written anything.
  HoldHomeForRun(tav);
  StartScreens(tav);
  DosDisk& disk = tav.host.Disk();

  HandleCommandLine(tav);
  if (!tav.RunInteractive) EndProgram(0);

  // The setup file opened here stays open for OpenStore. Only a setup file cleanly not there
  // means no installation; one the disk cannot look up or open is a disk error.
  if (!FileFound(disk, tav.store.setupFileName)) ReportNotInstalled(tav);
  Check(disk.OpenKept(tav.store.setupFileName, &tav.store.setupFile));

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
