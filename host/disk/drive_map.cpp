// The drive map read once, when the disk is made: each drive letter gets the backend of its
// kind (a host directory, or the FAT volume of an image), and Z: is the host's own tree unless
// mapped.
#include <cctype>

#include "host/disk/dos_disk.h"
#include "host/disk/drive_backend.h"
#include "host/disk/drive_map_check.h"
#include "host/disk/fat/image_location.h"
#include "host/disk/fat_drive.h"
#include "host/disk/host_directory_drive.h"
#include "host/disk/host_path.h"

namespace bv {

DosDisk::DosDisk(const std::string& drives, const std::string& hostWorkingDirectory,
                 const std::string& hostTree) {
  HostDirectoryDrives directories(context_);
  FatDrives volumes(context_);
  for (const std::string& entry : SplitAt(drives, ";")) {
    // An entry of another form was refused before the machine started; a later entry for the
    // same letter takes its place.
    if (!DriveEntryFormProblem(entry, {}).empty()) continue;
    const std::string value = entry.substr(2);
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    Drive drive;
    std::string image;
    int partition = 0;
    if (ImageOfDriveValue(value, &image, &partition)) {
      bool readOnly = false;
      std::string problem;
      if (int status = volumes.Open(value, &drive.backend, &readOnly, &problem)) {
        // The drive stays mapped, and does not exist; the programs must not start.
        if (refusal_ == 0) {
          refusal_ = status;
          refusalLine_ = "BOOTVANE_DRIVES entry \"" + entry + "\": " + problem;
        }
      } else {
        drive.readOnly = readOnly;
      }
    } else {
      drive.backend = directories.Open(NormalizeHost(value), false);
    }
    drives_[letter] = std::move(drive);
  }
  if (drives_.find('Z') == drives_.end()) {
    Drive tree;
    tree.readOnly = true;
    tree.backend = directories.Open(NormalizeHost(hostTree), true);
    drives_['Z'] = std::move(tree);
  }

  char letter = 'Z';
  std::vector<std::string> rest;
  if (LocateHost(hostWorkingDirectory, &letter, &rest)) {
    current_ = letter;
    drives_[letter].currentDir = JoinWith(rest, '\\');
  } else {
    current_ = 'Z';
  }
}

DosDisk::~DosDisk() = default;

DriveBackend* DosDisk::BackendOf(char letter) const {
  auto it = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  return it == drives_.end() ? nullptr : it->second.backend.get();
}

bool DosDisk::DriveWritable(char letter) const {
  auto it = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  return it != drives_.end() && it->second.backend != nullptr && !it->second.readOnly;
}

}  // namespace bv
