// The pair of a new entry: imported from two files the user names, or taken from the root
// files.
#pragma once

#include <string>

#include "activate/tav.h"
#include "screen/dialog.h"

namespace bv {

// Where the pair of a new entry comes from: the root files or two files the user names. The
// windows that ask stay open until the pair is filled.
struct NewPairSource {
  bool import = false;
  std::string paths[2];  // the import's AUTOEXEC and CONFIG paths
  DialogFrame adding, importWindow;
  bool importOpened = false;
};

// Asks whether to import and, for an import, the two paths (each must name a file). When the
// root files are to be copied, both must be there: one that is missing is named in its
// window, the windows close, and the answer is false (nothing is to be added).
bool ChooseNewPairSource(Tav& tav, NewPairSource* source);

// Fills the new pair of the working slot (the current entry, the record about to be saved)
// from the source chosen, asking before it overwrites a stored file kept from a deleted entry
// (AutoexecExisted, ConfigExisted); a kept file gets the new header over its former lines.
// Both files are written as one at the end. Closes the windows of ChooseNewPairSource.
void FillNewPair(Tav& tav, const NewPairSource& source);

// True when both root files of BootDrive are there; each that is missing is named in a
// window ("Root CONFIG.SYS Not Found" over the path and " Not Found.") for two seconds.
bool RootFilesPresent(Tav& tav);

}  // namespace bv
