// TAV's commands for scripts and for a person at a Linux prompt, beside the DOS screens:
// tav --list [--json], --diff [NAME], --check NAME, --activate NAME. They run on the same DOS
// machine as the program (drive map, home directory along PATH) through the same start-up and
// store, and write plain lines (Host::WriteLine) instead of a screen. The Linux entry
// (host/process/linux_entry.h) recognises them and checks their arguments; this is where they
// are carried out.
#pragma once

#include "activate/tav.h"
#include "host/process/linux_entry.h"

namespace bv {

// Runs the command to its end: ends by throwing ProgramEnd with the command's exit status,
// RestartRequest (--activate) or RuntimeFailure, as the program does.
[[noreturn]] void RunEntryCommand(Tav& tav, const EntryCommand& command);

}  // namespace bv
