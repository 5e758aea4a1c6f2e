// A drive that is a FAT volume (of a disk image), read and written by this program itself
// through FatVolume: paths resolved against the volume's directories, the disk's own
// attributes and stamps, replacements staged in clusters no entry references and switched by
// rewriting their directory entries. No host path names its files.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/disk/drive_backend.h"
#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_lock.h"
#include "program/status_numbers.h"

namespace bv {

// Where a resolved path lies on the volume: the directory that holds the named entry (or
// would), the entry when it exists, and the 11-character name of one to create.
struct FatLocation : DriveLocation {
  uint32_t directory = 0;
  FatEntry entry;
  std::string name11;
};

// A replacement staged on the volume: the new contents in clusters no entry references yet,
// and the entry they are to get (found again by name when committed).
struct FatStaged : StagedContents {
  FatChain chain;
  uint32_t directory = 0;
  std::string name11;
  uint8_t attributes = 0;
  FatStamp stamp;
};

class FatDrive : public DriveBackend {
 public:
  FatDrive(std::shared_ptr<FatVolume> volume, std::shared_ptr<ImageLock> lock,
           DriveContext& context);

  bool Present() const override { return true; }  // while its volume is open: the whole run
  bool HostPathsNameFiles() const override { return false; }
  bool HostRoots(std::vector<std::string>*) const override { return false; }
  int HostPath(const ResolvedPath&, std::string*) const override { return kAccessDenied; }

  int Resolve(const std::vector<std::string>& parts, ResolvedPath* out) const override;
  bool IsFile(const ResolvedPath&) const override { return true; }
  bool FileExistsAsSpelled(const ResolvedPath& directory, const std::string& name) const override;

  int OpenForReading(const ResolvedPath& r, std::unique_ptr<FileReader>* reader) const override;
  int FileSize(const ResolvedPath& r, uint32_t* size) const override;
  int GetStamp(const ResolvedPath& r, DosStamp* stamp) const override;
  int LookAt(const ResolvedPath& r, FindEntry* entry) const override;
  int FindFirst(const ResolvedPath& directory, const std::string& name, uint8_t attributeMask,
                FindState* state) const override;
  // Kept files keep their entry, found again by name when the disk's epoch has moved on.
  int KeepOpen(const ResolvedPath& r, uint64_t epoch,
               std::unique_ptr<KeptHandle>* handle) const override;
  int FreeSpace(uint64_t* bytes) const override;
  int FreeLostChains(const std::vector<uint64_t>& lengths) override {
    return volume_->FreeLostChains(lengths);
  }

  int MakeDirectory(const ResolvedPath& r) override;
  int Delete(const ResolvedPath& r) override;
  int Rename(const ResolvedPath& source, const ResolvedPath& target, const std::string& spelled,
             bool ownerOnly) override;
  int SetStamp(const ResolvedPath& r, const DosStamp& stamp) override;
  int SetAttributesAlone(const ResolvedPath& r, bool readOnly) override;

  int Stage(const ResolvedPath& r, const StageSource& source,
            std::unique_ptr<StagedContents>* staged) override;
  void Discard(StagedContents* staged) override;
  const void* CommitScope() const override { return volume_.get(); }
  int Commit(const std::vector<StagedContents*>& files, std::string* failedHostPath) override;

  // The image itself is locked for the run (see OpenImageDrive), shared: a program that is to
  // write it takes it exclusively here, before its first write (kBusyStatus with the holder
  // when another program has it open), and again before each write after a wait. Nothing is
  // ever left on it.
  int LockForRun(const ResolvedPath&, LockHolder* holder) override;
  void ProgramWaits() override { lock_->ReleaseToShared(); }
  bool RemoveStaleTemporaryFiles(const ResolvedPath&) override { return false; }

 private:
  static const FatLocation& LocationOf(const ResolvedPath& r) {
    return static_cast<const FatLocation&>(*r.location);
  }
  // What every change of the volume asks first: 0, or kDamagedDisk when the volume's chains
  // run into each other, before anything is written (a volume open for reading alone is left
  // to refuse the change itself).
  // Before it, the image lock is taken exclusively; an image another program still holds is
  // refused (access denied), nothing written.
  int BeforeWrite() const;
  // The cluster of a resolved directory.
  uint32_t DirectoryOf(const ResolvedPath& r) const;
  // FatVolume::Find, each name of a directory looked for once in an epoch of the disk where
  // the disk keeps what it looked at (drive_context.h): resolving the paths of a start reads
  // the root and the home directory once, not once in every operation. A failed read is read
  // again next time.
  int Find(uint32_t directory, const std::string& name11, FatEntry* entry, bool* found) const;
  // The stamp of a file written now: the local date and time.
  static FatStamp NowStamp();

  std::shared_ptr<FatVolume> volume_;
  std::shared_ptr<ImageLock> lock_;  // shared by the partitions of one image
  DriveContext& context_;
  // What Find found (an entry, or none) by directory and name, in the epoch found_ is of.
  struct Found {
    bool found = false;
    FatEntry entry;
  };
  mutable std::map<std::pair<uint32_t, std::string>, Found> found_;
  mutable uint64_t foundEpoch_ = 0;
};

// The FAT volumes of one disk's images, opened and locked as the drive map is read.
class FatDrives {
 public:
  explicit FatDrives(DriveContext& context) : context_(context) {}
  // Opens the image a drive-map value names: 0 with *drive and whether it is read-only, or the
  // exit status of the refusal with the problem (kBusyStatus, kUnusableSettingStatus).
  int Open(const std::string& value, std::unique_ptr<DriveBackend>* drive, bool* readOnly,
           std::string* problem);

 private:
  DriveContext& context_;
  // The images opened so far (device and inode) and the volumes in them (and their offsets):
  // partitions of one image share its lock; one volume mapped twice would be two caches of
  // one allocation table.
  std::vector<std::pair<dev_t, ino_t>> images_;
  std::vector<std::shared_ptr<ImageLock>> locks_;  // of each of images_
  std::vector<std::string> volumes_;
  // The devices opened so far: their numbers, and the whole disk each lies on.
  struct MappedDevice {
    dev_t number = 0;
    std::string disk;  // the whole disk's number ("8:16"), empty where /sys does not say
    uint64_t start = 0;
    int partition = 0;
    std::string node;  // as the drive map names it
  };
  std::vector<MappedDevice> devices_;
};

}  // namespace bv
