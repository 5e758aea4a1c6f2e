// Deleting the highlighted configuration, and on request its stored files.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// F3 on the main screen, called only when the list is not empty, with the bar removed.
// Answers whether an entry was deleted (EntryDeleted); the command loop then reloads the list
// from the top. Deleting frees the slot by its Description's length byte alone: every other
// byte of the record stays, and the setup record keeps naming a deleted active entry.
bool DeleteEntry(Tav& tav);

// Asks "Delete Autoexec.Bat & Config.Sys [Y/N]: " and, on Y, deletes the two stored files of
// the first slot from `slot` on whose FileName is `name` (the slot just freed). A stored file
// that is not there counts as deleted already; any other failure is a run-time error.
void DeleteStoredFiles(Tav& tav, int slot, const std::string& name);

}  // namespace bv
