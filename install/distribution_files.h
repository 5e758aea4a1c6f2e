// Installing the distribution files into the destination, which is the current directory:
// the files earlier releases installed are removed, the distribution files are copied under
// their final names, and an existing setup file or list file is handed to the upgrade instead
// of being overwritten.
//
// The distribution files hold exactly the bytes of the installed files; only the names differ
// (the last character of the extension an underscore, README._ for README.).
#pragma once

#include <string>

#include "install/installer.h"

namespace bv {

// The nine entries of the distribution file table, in the order they are installed: the
// setup file (entry 2) is merged before the list file (entry 3) is converted.
void FillDistributionTable(Installer& in);

// The removal list, the installation loop with the setup-file and list-file handling of an
// upgrade (data_upgrade.h), and the removal of the upgrade's work files at the end. CFG.TMP or
// DAT.TMP left by an earlier run that was stopped: the status line says that an interrupted
// installation is being completed ("Completing An Interrupted Installation"), and the upgrade
// goes on from them.
void InstallDistributionFiles(Installer& in);

// The plain copy of the installer: the target gets the source's bytes and the date and time
// of the installation, not the source's stamp; a program file stays runnable. The target is
// replaced in one step, so a failure never leaves it incomplete. A failure ends the program
// with the run-time error report.
void PlainCopy(Installer& in, const std::string& source, const std::string& target);

}  // namespace bv
