// The entry of TAV.
#include "host/real_host.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  return bv::RunOnRealHost(bv::LinuxCommand::kTav, argc, argv, [](bv::Host& host) {
    bv::Tav tav(host);
    bv::RunTav(tav);
  });
}
