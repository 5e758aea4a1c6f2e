// The fault seams of the tests, counted on the production path: every step of a change a drive
// makes (a write, a sync, a close, a rename, a delete, the sync of a directory, an image's
// writes and syncs) is counted here, and the nth of a kind may be made to fail, or to run an
// action instead (a signal that comes then, a second program that starts). Every step of a
// read is counted apart (an open for reading, a read, the listing of a directory; on an image
// every read of the image and a directory's listing), so that the counts of the change steps
// stay what they are whatever a run reads. Every change of a
// host file's permissions is counted too, and may be answered with a chosen errno, as a file
// system whose modes its mount fixes answers. Only the tests set them (disk_faults_fixture.h);
// in a program nothing ever fails here.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace bv {

// The steps of a change the file layer counts for the fault seam of the tests.
enum class FileStep {
  kAny,            // every step below
  kFirstWrite,     // the first write of each staged file: the nth file staged from now
  kWrite,          // a write, or a chunk of a copy made by the kernel
  kSync,           // the sync of a staged file
  kClose,          // its close
  kRename,         // a rename, of a staged file over its target or of DosDisk::Rename
  kDelete,         // a delete of DosDisk::Delete
  kDirectorySync,  // the sync of a directory after the renames of a commit
  // The steps of a read, which kAny never selects.
  kAnyRead,  // every read step below
  kOpen,     // the open of a host file for reading (a file read, a kept file)
  kRead,     // a read of a host file, or any read of an image
  kList,     // the listing of a directory: a name looked up in it, a search of it
  // A look at a host path (its stat), counted apart again: a run makes many, and the read
  // sweeps leave them be. A failed look answers EIO.
  kLook,
};

struct FaultSeam {
  int countdown = 0;  // the step to fail, counted from the moment it was set; 0: none
  FileStep step = FileStep::kAny;
  std::function<void()> atFault;  // run instead of failing
  FileStep failedStep = FileStep::kAny;
  uint64_t count = 0;      // every change step counted so far
  uint64_t readCount = 0;  // every read step counted so far
  uint64_t lookCount = 0;  // every look counted so far

  // Counts a step of the given kind (`first`: the first write of a staged file); true when it
  // is the one to fail (an action given runs instead, and the step goes on).
  bool FailThis(FileStep kind, bool first = false) {
    ++count;
    const bool counted =
        step == FileStep::kAny || step == kind || (step == FileStep::kFirstWrite && first);
    return Reached(kind, counted);
  }

  // Counts a read step of the given kind (kOpen, kRead, kList); true when it is the one to
  // fail, as FailThis.
  bool FailRead(FileStep kind) {
    ++readCount;
    return Reached(kind, step == FileStep::kAnyRead || step == kind);
  }

  // Counts a look; true when it is the one to fail (only a seam set for kLook fails one).
  bool FailLook() {
    ++lookCount;
    return Reached(FileStep::kLook, step == FileStep::kLook);
  }

 private:
  bool Reached(FileStep kind, bool counted) {
    if (countdown <= 0 || !counted || --countdown != 0) return false;
    if (!atFault) {
      failedStep = kind;
      return true;
    }
    std::function<void()> action = std::move(atFault);
    atFault = nullptr;
    action();
    return false;
  }
};

// The opening of a change's place on a host directory drive: the way of kernels without
// openat2 (one directory at a time) taken every time, and an action run between finding the
// place and opening it (a link swapped in then).
struct PlaceSeam {
  bool stepwise = false;
  std::function<void()> beforeOpen;
};

// The mode changes of host files: counted, and answered with `hostErrno` instead of being made
// while it is not 0.
struct ModeSeam {
  int hostErrno = 0;
  uint64_t count = 0;
};

}  // namespace bv
