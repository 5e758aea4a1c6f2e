// The entry of TAV.
#include "host/real_host.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  return bv::RunOnRealHost(argc, argv, [](bv::Host& host) {
    bv::Tav tav(host);
    bv::RunTav(tav);
  });
}
