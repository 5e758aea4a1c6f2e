#include "manager/file_exists.h"

#include <cstdint>

#include "program/status_numbers.h"
#include "store/file_found.h"

namespace bv {

bool FileExists(Tav& tav, const std::string& path) {
  DosDisk& disk = tav.host.Disk();
  // A path the disk cannot look up ends the run; only one cleanly not there is not found.
  if (!FileFound(disk, path)) return false;
  // Reading the first byte opens the file for reading; an empty file opens too and only
  // reports the read past its end.
  uint8_t first = 0;
  const int result = disk.ReadRecord(path, 1, 0, &first);
  return result == kDosOk || result == kDiskReadError;
}

}  // namespace bv
