// Where a host directory drive makes a change: the directory that holds the entry, opened
// beneath its drive's root by the kernel, and the entry's name in it.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/disk/fault_seam.h"

namespace bv {

// The root of a host directory drive: its host directory as mapped, and the descriptor
// (O_PATH) beneath which every change on the drive is made, opened when the disk is set up.
struct DriveRoot {
  std::string hostRoot;  // absolute, no trailing slash ("" for /)
  int fd = -1;
  // hostRoot with its links resolved, once it has been: when the root is opened for changes
  // or when a host path is first located on the drive.
  std::string realRoot;
  bool realRootKnown = false;
  const PlaceSeam* seam = nullptr;  // the tests' seam of the disk, if any

  DriveRoot() = default;
  DriveRoot(const DriveRoot&) = delete;
  DriveRoot& operator=(const DriveRoot&) = delete;
  ~DriveRoot();
  std::string Path() const { return hostRoot.empty() ? "/" : hostRoot; }
  // The root's descriptor; a drive whose directory was missing when the disk was set up is
  // opened when first changed. -1 while it cannot be.
  int Fd();
};

// The directory of an entry, opened beneath its drive's root with no link on the way (owned),
// and the entry's name in it (not a link when the place was opened through the last link).
struct Place {
  int dirFd = -1;
  std::string directory;  // host path of that directory
  std::string name;
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place();
  int Release();  // hands the descriptor over
};

// The place of the entry `hostPath` (its last component `name` as the drive spells it) on the
// drive: 0, kAccessDenied when the place lies outside the drive, is its root, or a link was
// swapped in meanwhile, kPathNotFound when its directory does not exist. throughLastLink: a
// last component that is a link is followed (within the drive) to the file it names, which is
// changed where it lives.
int OpenPlace(DriveRoot& root, const std::string& hostPath, const std::string& name,
              bool throughLastLink, Place* place);

// ChangeMode for the entry of a place, without following a link; 0 or a DOS error.
int ChangeModeAt(ModeSeam& seam, const Place& place, mode_t mode);

}  // namespace bv
