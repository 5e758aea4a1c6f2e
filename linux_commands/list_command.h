// tav --list [--json]: the used slots in slot order, each with its number, description, file
// name, both stored files (name, size, date and time as the disk has them now), whether it has
// a password (never the password itself) and whether it is the active configuration. Plain
// columns under a heading, or one JSON array of objects with the same fields. Reads only.
#pragma once

#include "activate/tav.h"

namespace bv {

// Writes the list and ends with status 0.
[[noreturn]] void ListConfigurations(Tav& tav, bool json);

}  // namespace bv
