// tav --check NAME: whether the configuration NAME can boot as far as files go, without
// activating it (linux_commands/boot_check.h tells what is looked for). One line for each
// missing file, "C:\TAV\WORK.C02:3: DEVICE=C:\DOS\EMM386.EXE: C:\DOS\EMM386.EXE not found",
// on standard output. Reads only.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// Ends with status 0 when nothing is missing, 1 when something is.
[[noreturn]] void CheckConfiguration(Tav& tav, const std::string& givenName);

}  // namespace bv
