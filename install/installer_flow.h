// The run of INSTALL from start to end: the background, the destination path dialog, the
// optional previous-version selection, the file installation into the destination with its
// progress window, the destination recorded in the installed setup file, and the closing
// report on the plain screen. Every orderly end, installed, aborted or refused, ends the
// program with exit code 0; a failed file operation ends it with the run-time error report.
#pragma once

#include "install/installer.h"

namespace bv {

// The whole installation; ends the program (ProgramEnd, RuntimeFailure), never returns.
[[noreturn]] void RunInstall(Installer& in);

// The destination path dialog: DestinationPath as entered and accepted, one trailing
// backslash removed, a drive alone (C:) taken as its root (C:\). Esc ends the program with
// "Installation Not Completed."; a destination holding TAV.EXE (or the work files of an upgrade
// that was stopped) brings the previous-version selection.
void AskDestinationPath(Installer& in);

// The file installation: refuses to install onto the directory INSTALL runs from, makes the
// destination (one level) and makes it current, installs the distribution files and records
// the destination as HomeDirectory of the installed setup file.
void InstallIntoDestination(Installer& in);

}  // namespace bv
