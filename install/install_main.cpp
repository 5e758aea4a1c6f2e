// The entry of INSTALL.
#include "host/real_host.h"
#include "install/installer_flow.h"

// The Installer keeps a reference to host, so it lives inside the callback.
int main(int argc, char** argv) {
  return bv::RunOnRealHost(bv::LinuxCommand::kInstall, argc, argv, [](bv::Host& host) {
    bv::Installer installer(host);
    bv::RunInstall(installer);
  });
}
