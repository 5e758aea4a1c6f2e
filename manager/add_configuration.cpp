// Placeholder until the add dialog is written.
#include "manager/add_configuration.h"

#include <vector>

namespace bv {

void AddConfiguration(Tav& tav) { tav.loop.ListWasFull = false; }
void SaveEntry(Tav&) {}
void FillNewPair(Tav&) {}
bool FileExists(Tav& tav, const std::string& path) {
  std::vector<uint8_t> bytes;
  return tav.host.Disk().ReadFile(path, &bytes) == 0;
}

}  // namespace bv
