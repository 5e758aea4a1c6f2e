// The fault seams of the disk, for the tests: the disk counts every step of a change it makes
// on any drive (FileOperationCount: every write, sync, close, rename and delete, the sync of a
// directory after the renames of a commit, and an image's writes and syncs); the nth step of
// the given kind from now (1 = the next) fails: a write after half its bytes with a full disk,
// a sync, close, rename or delete with an I/O error. 0 fails none. A failed directory sync
// comes after the renames, when the new files are in place and nothing can be put back: it
// leaves them so and is not the change's failure. On an image drive every write and sync of
// the image counts as a write, and a failing write writes nothing.
//
// The steps of a read are counted apart (ReadStepCount), and kAny never selects them: the
// open of a host file for reading (kOpen), each read of it (kRead), the listing of a directory
// to look a name up or search it (kList); on an image every read of the image (kRead) and the
// listing of a directory's search (kList). FileStep::kAnyRead selects every one of them; a
// failed read step answers as a disk that cannot read a sector (EIO on a host directory,
// kDiskReadError on an image).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "host/disk/dos_disk.h"
#include "host/disk/fault_seam.h"

namespace bv {

// The disk's seams, which only the tests reach.
struct DosDiskAccess {
  static FaultSeam& Faults(const DosDisk& disk) { return *disk.context_.faults; }
  static ModeSeam& Modes(const DosDisk& disk) { return disk.context_.modes; }
  static PlaceSeam& Places(DosDisk& disk) { return disk.context_.places; }
  static std::vector<char>& CopiesForPrograms(DosDisk& disk) { return disk.copiesForPrograms_; }
};

inline void FailNthFileOperation(DosDisk& disk, int n, FileStep step = FileStep::kAny) {
  FaultSeam& faults = DosDiskAccess::Faults(disk);
  faults.countdown = n;
  faults.step = step;
  faults.atFault = nullptr;
  if (n > 0) faults.failedStep = FileStep::kAny;
}

// The kind of the step the seam failed last (kAny: none).
inline FileStep FailedStep(const DosDisk& disk) { return DosDiskAccess::Faults(disk).failedStep; }

// The same step runs `action` instead of failing, and goes on as usual: what the tests do at
// every moment of a change (a signal that comes then, a second program that starts).
inline void AtNthFileOperation(DosDisk& disk, int n, std::function<void()> action,
                               FileStep step = FileStep::kAny) {
  FailNthFileOperation(disk, n, step);
  DosDiskAccess::Faults(disk).atFault = std::move(action);
}

inline uint64_t FileOperationCount(const DosDisk& disk) {
  return DosDiskAccess::Faults(disk).count;
}

// Every read step counted so far (see above).
inline uint64_t ReadStepCount(const DosDisk& disk) { return DosDiskAccess::Faults(disk).readCount; }

// Every change of a file's permissions (a replacement taking its target's, TAV.DAT's 0600, the
// write bits of the read-only attribute) answers this errno instead of being made, as a file
// system whose modes its mount fixes answers: EPERM (vfat), ENOSYS (a FUSE FAT driver),
// EOPNOTSUPP. 0 makes them again.
inline void FailModeChanges(DosDisk& disk, int hostErrno) {
  DosDiskAccess::Modes(disk).hostErrno = hostErrno;
}

// The mode changes asked for, made or not.
inline uint64_t ModeChangeCount(const DosDisk& disk) { return DosDiskAccess::Modes(disk).count; }

// Every change on a host directory drive opens its place one directory at a time, as on a
// kernel without openat2; `beforeOpen` runs between finding the place and opening it.
inline void OpenPlacesStepwise(DosDisk& disk, bool stepwise) {
  DosDiskAccess::Places(disk).stepwise = stepwise;
}
inline void BeforePlaceOpens(DosDisk& disk, std::function<void()> action) {
  DosDiskAccess::Places(disk).beforeOpen = std::move(action);
}

// The drive (a capital letter) has its files handed to host programs as an image's are, though
// it is a host directory.
inline void TreatAsImageDrive(DosDisk& disk, char letter) {
  DosDiskAccess::CopiesForPrograms(disk).push_back(letter);
}

}  // namespace bv
