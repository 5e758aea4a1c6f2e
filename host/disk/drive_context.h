// What every drive of one disk shares with the disk.
#pragma once

#include <cstdint>
#include <memory>

#include "host/disk/fault_seam.h"

namespace bv {

// The seams of the tests, and the disk's epoch, by which a drive knows that what it keeps of the
// files (a directory's names, what a path resolved to, a kept file's bytes) may be out of date.
struct DriveContext {
  // Shared with the image volumes, which count their writes and syncs through it.
  std::shared_ptr<FaultSeam> faults = std::make_shared<FaultSeam>();
  ModeSeam modes;
  PlaceSeam places;
  // Counts the program's waits (a key, a pause, a program it ran) and the changes this disk
  // made, each once it has been made. Between two counts nothing changes the files a drive looks
  // at (the lock keeps the other programs of this system out, and the disk counts its own), so
  // what a drive learnt of them stands until the count moves on.
  uint64_t epoch = 1;
  // Set where the host tells the disk of every wait (DosDisk::KeepLooksBetweenWaits): what a
  // drive learnt of the files by looking (a path's stat, an image directory's entries) is then
  // kept for the rest of the epoch; without it every look asks again, so that a change another
  // program makes is seen at the next look.
  bool keepLooks = false;
};

}  // namespace bv
