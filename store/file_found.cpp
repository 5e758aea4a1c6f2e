/*
 * Splits a lookup's outcome: an error goes to Check, absence comes back as false.
 */
#include "store/file_found.h"

#include "host/process/program_end.h"

namespace bv {

bool FileFound(const DosDisk& disk, const std::string& path, std::source_location site) {
  bool found = false;
  Check(disk.LookUpFile(path, &found), site);
  return found;
}

}  // namespace bv
