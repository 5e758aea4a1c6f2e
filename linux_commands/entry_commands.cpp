#include "linux_commands/entry_commands.h"

#include "activate/home_directory.h"
#include "activate/run_start.h"
#include "host/process/program_end.h"
#include "linux_commands/activate_command.h"
#include "linux_commands/check_command.h"
#include "linux_commands/command_failure.h"
#include "linux_commands/diff_command.h"
#include "linux_commands/list_command.h"
#include "program/status_numbers.h"

namespace bv {

void RunEntryCommand(Tav& tav, const EntryCommand& command) {
  RunWithCommandStatuses(tav, [&tav, &command] {
    // The start of every run: the home directory along PATH made current, as for the screens.
    StartTav(tav);
    // Only the command that writes holds the home; the ones that only look run beside a
    // program that holds it.
    if (command.kind == EntryCommandKind::kActivate) HoldHomeForRun(tav);
    StartScreens(tav);
    switch (command.kind) {
      case EntryCommandKind::kList:
        ListConfigurations(tav, command.json);
      case EntryCommandKind::kDiff:
        DiffWithRoot(tav, command.name);
      case EntryCommandKind::kCheck:
        CheckConfiguration(tav, command.name);
      case EntryCommandKind::kActivate:
        ActivateForScript(tav, command.name, command.restart);
    }
    // Every command ends the program itself; an unknown one is a wrong parameter.
    EndProgram(kUnusableSettingStatus);
  });
}

}  // namespace bv
