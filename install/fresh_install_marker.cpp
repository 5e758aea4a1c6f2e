#include "install/fresh_install_marker.h"

#include "host/process/program_end.h"
#include "program/product.h"

namespace bv {

bool FreshInstallLeft(Installer& in) {
  return FileExists(in, InDestination(in, kFreshInstallMarker));
}

void MarkFreshInstall(Installer& in) {
  // A text a user who finds the file can read; its contents are never looked at.
  const std::string text = std::string(kProductBanner) + " is being installed here.\r\n";
  // ReplaceFile syncs the file before it takes its name, so the marker is on the disk before
  // the copies begin.
  Check(in.host.Disk().ReplaceFile(InDestination(in, kFreshInstallMarker),
                                   std::vector<uint8_t>(text.begin(), text.end())));
}

void UnmarkFreshInstall(Installer& in) {
  const std::string path = InDestination(in, kFreshInstallMarker);
  if (FileExists(in, path)) Check(in.host.Disk().Delete(path));
}

}  // namespace bv
