#include "manager/file_exists.h"

#include <cstdint>
#include <vector>

#include "host/process/program_end.h"
#include "program/status_numbers.h"
#include "store/file_found.h"

namespace bv {

bool FileExists(Tav& tav, const std::string& path) {
  DosDisk& disk = tav.host.Disk();
  // A path the disk cannot look up ends the run; only one cleanly not there is not found.
  if (!FileFound(disk, path)) return false;
  // Reading the first byte opens the file for reading (an empty file is only opened), so that
  // a file this user may not read is not found either; a read that fails is a disk error.
  uint32_t size = 0;
  Check(disk.FileSize(path, &size));
  uint8_t first = 0;
  std::vector<uint8_t> none;
  const int result = size == 0 ? disk.ReadFile(path, &none) : disk.ReadRecord(path, 1, 0, &first);
  if (result == kAccessDenied) return false;
  Check(result);
  return true;
}

}  // namespace bv
