// The entry of TAV.
#include "host/real_host.h"

int main(int argc, char** argv) {
  return bv::RunOnRealHost(argc, argv, [](bv::Host&) {});
}
