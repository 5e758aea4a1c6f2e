// A drive that is a host directory: DOS paths resolved case-insensitively against the host's
// names, files read and written through the host's system calls, every change made beneath
// the drive's root (write_place.h), replacements staged in temporary files beside their
// targets and renamed over them (temporary_files.h).
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "host/disk/directory_locks.h"
#include "host/disk/drive_backend.h"
#include "host/disk/host_name_lookup.h"
#include "host/disk/temporary_files.h"
#include "host/disk/write_place.h"

namespace bv {

// What the host directory drives of one disk share: the names the lookup keeps, the names of
// the temporary files, and the directories locked for the run (a drive root and a home
// directory may be one directory, or two drives map one).
struct HostDirectoryCommon {
  HostNameLookup lookup;
  TemporaryFiles temporaries;
  DirectoryLocks locks;
};

// The host path of a resolved file or directory (the last component as spelled when nothing
// of that name exists).
struct HostLocation : DriveLocation {
  std::string hostPath;
  // The stat the resolution took of an existing path (through its links), so that the question
  // asked of the path in the same operation (is it a file, its size, its stamp) does not look
  // it up again; unknown for a link that leads nowhere.
  bool statKnown = false;
  struct stat st {};
};

// A replacement staged on a host directory: the temporary file in the target's directory.
struct HostStaged : StagedContents {
  ~HostStaged() override;
  int directoryFd = -1;   // the target's directory, opened beneath its drive's root
  std::string directory;  // its host path, for the sync and the messages
  std::string temp;       // name of the temporary file in that directory
  std::string name;       // name of the target in it
  bool targetExisted = false;
  bool renamed = false;  // the temporary file is the target now
};

class HostDirectoryDrive : public DriveBackend {
 public:
  // openNow: the root is opened for changes at once (a read-only drive is never changed).
  HostDirectoryDrive(const std::string& hostRoot, bool openNow, DriveContext& context,
                     std::shared_ptr<HostDirectoryCommon> common);

  bool Present() const override;
  bool HostPathsNameFiles() const override { return true; }
  bool HostRoots(std::vector<std::string>* roots) const override;
  int HostPath(const ResolvedPath& r, std::string* hostPath) const override;

  int Resolve(const std::vector<std::string>& parts, ResolvedPath* out) const override;
  bool IsFile(const ResolvedPath& r) const override;
  bool FileExistsAsSpelled(const ResolvedPath& directory, const std::string& name) const override;

  int OpenForReading(const ResolvedPath& r, std::unique_ptr<FileReader>* reader) const override;
  int FileSize(const ResolvedPath& r, uint32_t* size) const override;
  int GetStamp(const ResolvedPath& r, DosStamp* stamp) const override;
  int LookAt(const ResolvedPath& r, FindEntry* entry) const override;
  int FindFirst(const ResolvedPath& directory, const std::string& name, uint8_t attributeMask,
                FindState* state) const override;
  int KeepOpen(const ResolvedPath& r, uint64_t epoch,
               std::unique_ptr<KeptHandle>* handle) const override;
  int FreeSpace(uint64_t* bytes) const override;

  int MakeDirectory(const ResolvedPath& r) override;
  int Delete(const ResolvedPath& r) override;
  int Rename(const ResolvedPath& source, const ResolvedPath& target, const std::string& spelled,
             bool ownerOnly) override;
  int SetStamp(const ResolvedPath& r, const DosStamp& stamp) override;
  int SetAttributesAlone(const ResolvedPath& r, bool readOnly) override;

  int Stage(const ResolvedPath& r, const StageSource& source,
            std::unique_ptr<StagedContents>* staged) override;
  void Discard(StagedContents* staged) override;
  const void* CommitScope() const override { return common_.get(); }
  int Commit(const std::vector<StagedContents*>& files, std::string* failedHostPath) override;

  int LockForRun(const ResolvedPath& directory, LockHolder* holder) override;
  bool RemoveStaleTemporaryFiles(const ResolvedPath& directory) override;

 private:
  // The stat of a resolved path: the resolution's own when it took one, else a new one.
  static int StatOf(const ResolvedPath& r, struct stat* st);
  // The host's answer about a host path (0 or an errno), one look in each epoch of the disk.
  int StatHost(const std::string& path, bool follow, struct stat* st) const;
  // The host path of a path resolved here; /dev/null for the null device.
  static const std::string& HostPathOf(const ResolvedPath& r);
  // OpenPlace for the entry a resolved path names (the root is no entry to change).
  int OpenPlaceOf(const ResolvedPath& r, bool throughLastLink, Place* place);
  // The directory a resolved directory names, opened beneath the drive (O_PATH); -1 when it
  // cannot be.
  int OpenDirectoryOf(const ResolvedPath& r);
  // A copy of an existing file beside it (in dirFd), with its permissions and modification
  // time, under a temporary name (kept); 0 or a DOS error.
  int KeepCopyOf(int dirFd, const std::string& name, std::string* kept);
  // Puts the staged files of a commit in place (see Commit).
  int RenameAll(const std::vector<HostStaged*>& files, std::string* failedHostPath);

  DriveContext& context_;
  std::shared_ptr<HostDirectoryCommon> common_;
  mutable DriveRoot root_;
};

// The host directory drives of one disk, made as the drive map is read.
class HostDirectoryDrives {
 public:
  explicit HostDirectoryDrives(DriveContext& context)
      : context_(context), common_(std::make_shared<HostDirectoryCommon>()) {}
  // The drive of a host directory (normalized, "" for /). A read-only drive's root is opened
  // only when first needed.
  std::unique_ptr<DriveBackend> Open(const std::string& hostRoot, bool readOnly) {
    return std::make_unique<HostDirectoryDrive>(hostRoot, !readOnly, context_, common_);
  }

 private:
  DriveContext& context_;
  std::shared_ptr<HostDirectoryCommon> common_;
};

}  // namespace bv
