// One kind of drive of the DOS machine: a host directory, a FAT volume. DosDisk applies the DOS
// rules (drive letters and current directories, read-only drives, the null device, what each
// kind of answer means, which operation the run-time error report names) and hands what is
// left of each operation to the backend its drive was given when the drive map was read. A
// backend gets only paths resolved on its own drive, with the checks common to every kind made
// (the path exists, or is a name that can be made; a file where a file is wanted; the drive is
// not read-only where something is changed); every answer is a DOS error number, 0 for
// success. A new kind of drive is a new backend and one more case where the drive map is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/directory_search.h"
#include "host/disk/dos_stamp.h"
#include "host/disk/drive_context.h"
#include "host/disk/file_reader.h"
#include "host/disk/kept_file.h"
#include "host/disk/lock_holder.h"
#include "host/disk/staged_file.h"

namespace bv {

// What a backend keeps of a path it resolved: the host path of a directory drive's file, the
// entry of a FAT volume's. Only the backend that made it reads it.
class DriveLocation {
 public:
  virtual ~DriveLocation() = default;
};

// A DOS path resolved on its drive: whether it names something that exists (the null device
// counts) and is a directory, and the components below the drive's root as the drive spells
// them (the last one as the program spelled it when nothing of that name exists). A last
// component DOS could not create (a wildcard, a colon) is not creatable.
struct ResolvedPath {
  char drive = 0;
  bool exists = false;
  bool isDirectory = false;
  bool creatable = true;
  bool isNulDevice = false;
  bool readOnlyDrive = false;
  std::vector<std::string> components;
  std::unique_ptr<DriveLocation> location;  // the backend's own
};

class DriveBackend {
 public:
  virtual ~DriveBackend() = default;

  // The drive and what names it on the host.
  // True while the drive is there (a host directory can go away; a volume stays open).
  virtual bool Present() const = 0;
  // True when host paths name the drive's files, so that a host program can be given them.
  virtual bool HostPathsNameFiles() const = 0;
  // The host directories that are the drive's root (as mapped, and with links resolved); false
  // when the drive holds no host path (or is not there).
  virtual bool HostRoots(std::vector<std::string>* roots) const = 0;
  // The host path of a resolved file or directory; kAccessDenied where no host path names it.
  virtual int HostPath(const ResolvedPath& r, std::string* hostPath) const = 0;

  // Resolving. `parts` are the components below the root, "." and ".." taken out already.
  // 0, or kPathNotFound when the drive or a directory on the way does not exist; a last
  // component that names nothing leaves the path not existing, with that component spelled as
  // the drive would create it.
  virtual int Resolve(const std::vector<std::string>& parts, ResolvedPath* out) const = 0;
  // True when an existing path that is no directory is a file a program can read.
  virtual bool IsFile(const ResolvedPath& r) const = 0;
  // True when a file of exactly that spelling is in the resolved directory (found without
  // listing the directory where the drive's names keep their case).
  virtual bool FileExistsAsSpelled(const ResolvedPath& directory,
                                   const std::string& name) const = 0;

  // Looking at files (existing ones; not the null device).
  virtual int OpenForReading(const ResolvedPath& r, std::unique_ptr<FileReader>* reader) const = 0;
  virtual int FileSize(const ResolvedPath& r, uint32_t* size) const = 0;  // a file
  virtual int GetStamp(const ResolvedPath& r, DosStamp* stamp) const = 0;
  // Attributes, size and stamp of a file or directory (entry->name is left alone).
  virtual int LookAt(const ResolvedPath& r, FindEntry* entry) const = 0;
  // The entries of a directory whose names match `name` (a DOS pattern, not empty) and that
  // the mask wants, into `state` (empty when called); FindNext delivers them.
  virtual int FindFirst(const ResolvedPath& directory, const std::string& name,
                        uint8_t attributeMask, FindState* state) const = 0;
  // Keeps a file open for the run (see KeptFile): a handle, or none when the drive has its
  // kept files read by name.
  virtual int KeepOpen(const ResolvedPath& r, uint64_t epoch,
                       std::unique_ptr<KeptHandle>* handle) const = 0;
  virtual int FreeSpace(uint64_t* bytes) const = 0;

  // Changing the drive (never called for a read-only drive).
  virtual int MakeDirectory(const ResolvedPath& r) = 0;  // a creatable name that does not exist
  virtual int Delete(const ResolvedPath& r) = 0;         // a file
  // Renames within the drive. `spelled` is the target's last component as the program spelled
  // it; ownerOnly makes the file private before it is under its new name.
  virtual int Rename(const ResolvedPath& source, const ResolvedPath& target,
                     const std::string& spelled, bool ownerOnly) = 0;
  virtual int SetStamp(const ResolvedPath& r, const DosStamp& stamp) = 0;  // a file
  // Read-only alone or archive alone (an existing file or directory).
  virtual int SetAttributesAlone(const ResolvedPath& r, bool readOnly) = 0;

  // Replacing files. Stage makes a replacement of a file (or a new file of a creatable name)
  // ready without putting it in place; Discard gives back what an uncommitted one took.
  virtual int Stage(const ResolvedPath& r, const StageSource& source,
                    std::unique_ptr<StagedContents>* staged) = 0;
  virtual void Discard(StagedContents* staged) = 0;
  // Staged files whose drives answer the same scope are put in place by one Commit of that
  // scope: all of them or none.
  virtual const void* CommitScope() const = 0;
  // Puts the staged files in place together, in order (see DosDisk::Commit); afterwards, done
  // or failed, nothing of theirs is left to discard. On a failure *failedHostPath names the
  // target that failed where it has a host path.
  virtual int Commit(const std::vector<StagedContents*>& files, std::string* failedHostPath) = 0;

  // One program at a time: locks an existing directory of the drive for as long as the disk
  // lives (0, kBusyStatus with its holder, or a DOS error).
  virtual int LockForRun(const ResolvedPath& directory, LockHolder* holder) = 0;
  // The program waits (a key, a pause, a program it runs): a drive that locks its writes more
  // strictly than its reads lets the readers in again (a disk image, fat_drive.h).
  virtual void ProgramWaits() {}
  // Removes the temporary files that processes now gone left in an existing directory; true
  // when it removed any.
  virtual bool RemoveStaleTemporaryFiles(const ResolvedPath& directory) = 0;
  // Frees the lost chains an interrupted switch can have left (a drive that keeps clusters of
  // its own: see FatVolume::FreeLostChains); a drive of host files has none.
  virtual int FreeLostChains(const std::vector<uint64_t>& /*lengths*/) { return 0; }
};

}  // namespace bv
