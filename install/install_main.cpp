// The entry of INSTALL. The installer's screens, the copying of the distribution set and the
// conversion of earlier releases' data come with their own work; until then INSTALL says so
// and installs nothing.
#include "host/program_end.h"
#include "host/real_host.h"
#include "screen/screen.h"
#include "startup/product.h"

int main(int argc, char** argv) {
  return bv::RunOnRealHost(bv::LinuxCommand::kInstall, argc, argv, [](bv::Host& host) {
    bv::Screen screen(host);
    bv::StartScreenLibrary(screen);
    bv::FillRegion(screen, 1, 1, bv::kScreenRows, bv::kScreenColumns, 0x07, ' ');
    bv::WriteAt(screen, 1, 1, 0x07, std::string(bv::kProductBanner) + " Installation");
    bv::WriteAt(screen, 2, 1, 0x07, "This INSTALL cannot install yet: nothing was changed.");
    bv::PlaceCursor(screen, 3, 1);
    bv::EndProgram(1);
  });
}
