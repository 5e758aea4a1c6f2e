// The entry of TAV: the DOS program, or one of its commands for scripts.
#include "host/real_host.h"
#include "linux_commands/entry_commands.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  return bv::RunOnRealHost(
      bv::LinuxCommand::kTav, argc, argv,
      [](bv::Host& host) {
        bv::Tav tav(host);
        bv::RunTav(tav);
      },
      [](bv::Host& host, const bv::EntryCommand& command) {
        bv::Tav tav(host);
        bv::RunEntryCommand(tav, command);
      });
}
