// What every drive of one disk shares with the disk.
#pragma once

#include <cstdint>
#include <memory>

#include "host/disk/fault_seam.h"

namespace bv {

// The seams of the tests, and the count of the changes the disk began (a write, rename, delete
// or directory made), by which a drive knows that what it keeps of a directory's names may be
// out of date.
struct DriveContext {
  // Shared with the image volumes, which count their writes and syncs through it.
  std::shared_ptr<FaultSeam> faults = std::make_shared<FaultSeam>();
  ModeSeam modes;
  PlaceSeam places;
  uint64_t changes = 0;
};

}  // namespace bv
