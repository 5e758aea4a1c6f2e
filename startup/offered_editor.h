// The editor the first run offers in the setup screen's field when the setup file's editor is
// not on this machine: the program VISUAL or EDITOR names, found along PATH (or named by its
// host path), in its DOS form ("Z:\USR\BIN\NANO").
#pragma once

#include <string>
#include <vector>

#include "activate/tav.h"

namespace bv {

// The DOS path of the editor the environment names: VISUAL before EDITOR, the first word of
// the value, a bare name looked for in each directory of PATH in turn, a host path (with a
// '/') taken through the drive map. "" when neither names a file that is there, or its path
// is longer than the setup field holds.
std::string EditorFromEnvironment(const DosDisk& disk, const std::vector<std::string>& environment);

// When the setup record's EditorPath names no file, puts the editor of the environment into
// it, so that the setup screen that follows the first run offers it; otherwise leaves it.
void OfferEditorFromEnvironment(Tav& tav);

}  // namespace bv
