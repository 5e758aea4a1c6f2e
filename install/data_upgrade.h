// The upgrade of an earlier release's data: the old setup record merged into the distributed
// setup file, the 20 old list records converted into the distributed list file, the stored
// files of v1.0 to v1.2 (and of any slot whose extensions are not its own) given their current
// names, the header lines of all stored files put right, and the list's sizes and stamps
// refreshed. The old layouts are those of store/old_records.h; PreviousVersion says which one
// the old files have.
//
// The old release's files are never the only copy of what they hold while the new ones are
// made: the old setup file is copied to CFG.TMP and the old list to DAT.TMP first (in that
// order), the new TAV.CFG and TAV.DAT are built from those copies and the distribution's files
// and each replaces its old one in one step, stored files are renamed and re-headed one at a
// time, and the copies go last (DAT.TMP, then CFG.TMP). So a run stopped anywhere leaves what
// the next run needs to finish the upgrade as an unstopped one would have:
//  - CFG.TMP and DAT.TMP: the old setup record and the old list, both whole;
//  - CFG.TMP alone, TAV.CFG its copy (or none): the old list (if any) is still where it was;
//  - CFG.TMP alone, TAV.CFG another: TAV.CFG is merged and TAV.DAT converted (or the old
//    release had no list);
//  - DAT.TMP alone: the old release had no setup file to put aside; TAV.CFG is this release's.
#pragma once

#include "install/installer.h"

namespace bv {

// The work files an earlier run of INSTALL left in the destination: the upgrade it was
// making is completed from them.
void NoteWorkFilesLeft(Installer& in);
bool WorkFilesLeft(const Installer& in);

// The existing TAV.CFG's part of the installation (the setup-file handling): without an
// earlier release it is replaced by the distributed one; with one the old record (CFG.TMP) is
// merged into the distributed record and RunCount becomes 2, so TAV runs neither the first-run
// set-up nor the automatic setup screen after an upgrade. HomeDirectory stays as distributed
// (the installer records the destination at its end). An old record of 264 bytes is the setup
// file of this release itself, whatever number was chosen: it is merged as the current layout,
// every setting carried over, and its list then converts as v2.6's does.
void InstallSetupFile(Installer& in);

// The existing TAV.DAT's part (or a DAT.TMP's): every used slot of the old list is carried into
// the distributed list (an old list of fewer than 20 records gives its whole records, the other
// slots stay empty, and the status line says how many were carried), the stored files are renamed
// where their names change, the headers are updated and the stamps refreshed.
void ConvertConfigList(Installer& in);

// Every stored file named in the list starts with its header line afterwards; a file whose
// first line already is its header is left untouched.
void UpdateHeaders(Installer& in);

// Before anything is written: every file of the old release that the upgrade reads is read,
// and the records the merge and the conversion take are read as they take them, so that a read
// that fails or an old file too short for its record ends the program with the run-time error
// report while the old release is as it was. Nothing without an earlier release.
void CheckOldRelease(Installer& in);

// The end of the upgrade: DAT.TMP, then CFG.TMP, deleted.
void RemoveWorkFiles(Installer& in);

}  // namespace bv
