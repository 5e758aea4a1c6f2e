// The upgrade of an earlier release's data: the old setup record merged into the distributed
// setup file, the 20 old list records converted into the distributed list file, the v1.0 to
// v1.2 stored files given their current names, the header lines of all stored files put
// right, and the list's sizes and stamps refreshed. The old layouts are those of
// store/old_records.h; PreviousVersion says which one the old files have.
//
// Both steps work through a temporary file in the destination, CFG.TMP and DAT.TMP, and delete
// it when they end.
#pragma once

#include "install/installer.h"

namespace bv {

// The old setup record is in CFG.TMP, the distributed one in TAV.CFG. For PreviousVersion 1,
// 2 or 3 the user's settings are carried over and RunCount becomes 2, so TAV runs neither the
// first-run set-up nor the automatic setup screen after an upgrade; HomeDirectory stays as
// distributed (the installer records the destination at its end). A CFG.TMP of 264 bytes is
// the setup file of this release itself, whatever number was chosen: it is merged as the
// current layout, every setting carried over, and its list then converts as v2.6's does.
// For PreviousVersion 0 the distributed record is written back as it was read.
void MergeSetupFile(Installer& in);

// The old list (TAV.FIL for v1.0 to v1.2, else TAV.DAT) goes aside as DAT.TMP, the distributed
// TAV.DAT is copied, every used old slot is carried into it, DAT.TMP is deleted, the headers
// are updated and the stamps refreshed.
void ConvertConfigList(Installer& in);

// Every stored file named in the list starts with its header line afterwards; a file whose
// first line already is its header is left untouched.
void UpdateHeaders(Installer& in);

}  // namespace bv
