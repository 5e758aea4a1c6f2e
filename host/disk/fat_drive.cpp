// The FAT volume drive: paths resolved against the volume's directories, and the operations of
// the DOS machine on its files and directories, with the disk's own attributes and stamps.
// Replacements are staged and switched in fat_drive_staging.cpp, the directory search is in
// fat_directory_search.cpp.
#include "host/disk/fat_drive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "host/disk/dos_attributes.h"
#include "host/disk/dos_case.h"
#include "host/disk/dos_name_rules.h"
#include "host/disk/fat/block_device_disk.h"
#include "host/disk/fat/image_drive.h"
#include "host/disk/fat/image_location.h"
#include "host/disk/fat_file_reader.h"
#include "host/disk/fat_kept_file.h"

namespace bv {

FatDrive::FatDrive(std::shared_ptr<FatVolume> volume, std::shared_ptr<ImageLock> lock,
                   DriveContext& context)
    : volume_(std::move(volume)), lock_(std::move(lock)), context_(context) {}

int FatDrive::LockForRun(const ResolvedPath&, LockHolder* holder) {
  if (!volume_->Writable()) return 0;  // nothing on it is ever changed
  return lock_->TakeExclusive(holder) == 0 ? 0 : kBusyStatus;
}

int FatDrive::BeforeWrite() const {
  if (!volume_->Writable()) return 0;  // the volume refuses the change itself
  LockHolder holder;
  if (lock_->TakeExclusive(&holder) != 0) return kAccessDenied;
  return volume_->CheckChains();
}

int FatDrive::Find(uint32_t directory, const std::string& name11, FatEntry* entry,
                   bool* found) const {
  if (!context_.keepLooks) return volume_->Find(directory, name11, entry, found);
  // A start looks for a few dozen names; a run that looks for more between two waits starts
  // afresh rather than holding them all.
  constexpr size_t kKeptNames = 256;
  if (foundEpoch_ != context_.epoch || found_.size() >= kKeptNames) {
    found_.clear();
    foundEpoch_ = context_.epoch;
  }
  const auto key = std::make_pair(directory, name11);
  if (auto kept = found_.find(key); kept != found_.end()) {
    *found = kept->second.found;
    if (*found) *entry = kept->second.entry;
    return 0;
  }
  if (int error = volume_->Find(directory, name11, entry, found)) return error;
  Found answer;
  answer.found = *found;
  if (*found) answer.entry = *entry;
  found_[key] = std::move(answer);
  return 0;
}

FatStamp FatDrive::NowStamp() { return FatOfStamp(StampFromHostTime(time(nullptr), 0)); }

int FatDrive::Resolve(const std::vector<std::string>& parts, ResolvedPath* out) const {
  auto location = std::make_unique<FatLocation>();
  uint32_t directory = volume_->Root();
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string spelled = WithoutFinalPoint(parts[i]);
    const std::string name11 = FatNameOf(spelled);
    FatEntry entry;
    bool found = false;
    if (!name11.empty()) {
      if (int error = Find(directory, name11, &entry, &found)) return error;
    }
    if (!found) {
      if (!last) return kPathNotFound;
      // Only an 8.3 name can be made here.
      location->directory = directory;
      location->name11 = name11;
      out->creatable = !name11.empty();
      out->components.push_back(DosUpper(spelled));
      out->location = std::move(location);
      return 0;
    }
    out->components.push_back(entry.name);
    if (!last) {
      if (!entry.IsDirectory()) return kPathNotFound;
      directory = volume_->DirectoryOf(entry);
      continue;
    }
    location->directory = directory;
    out->exists = true;
    out->isDirectory = entry.IsDirectory();
    location->entry = std::move(entry);
    out->location = std::move(location);
    return 0;
  }
  // The root itself.
  location->directory = directory;
  out->location = std::move(location);
  out->exists = true;
  out->isDirectory = true;
  return 0;
}

uint32_t FatDrive::DirectoryOf(const ResolvedPath& r) const {
  return r.components.empty() ? volume_->Root() : volume_->DirectoryOf(LocationOf(r).entry);
}

bool FatDrive::FileExistsAsSpelled(const ResolvedPath& directory, const std::string& name) const {
  // A FAT entry's name has no case: the file of that name, however it is spelled.
  const std::string name11 = FatNameOf(name);
  FatEntry entry;
  bool found = false;
  if (name11.empty() || Find(DirectoryOf(directory), name11, &entry, &found) != 0) {
    return false;
  }
  return found && !entry.IsDirectory();
}

int FatDrive::OpenForReading(const ResolvedPath& r, std::unique_ptr<FileReader>* reader) const {
  *reader = std::make_unique<FatFileReader>(*volume_, LocationOf(r).entry);
  return 0;
}

int FatDrive::KeepOpen(const ResolvedPath& r, uint64_t epoch,
                       std::unique_ptr<KeptHandle>* handle) const {
  const FatLocation& at = LocationOf(r);
  const uint32_t directory = at.directory;
  const std::string name11 = FatNameOf(at.entry.name);
  *handle = std::make_unique<FatKeptFile>(*volume_, at.entry, epoch,
                                          [this, directory, name11](FatEntry* entry, bool* found) {
                                            return Find(directory, name11, entry, found);
                                          });
  return 0;
}

int FatDrive::FileSize(const ResolvedPath& r, uint32_t* size) const {
  *size = 0;
  const FatEntry& entry = LocationOf(r).entry;
  FatChainMap chain;
  if (int error = volume_->MapChain(entry, &chain)) return error;
  *size = static_cast<uint32_t>(volume_->HeldBytes(entry, chain));
  return 0;
}

int FatDrive::GetStamp(const ResolvedPath& r, DosStamp* stamp) const {
  *stamp = r.components.empty() ? DosStamp{} : StampOfFat(LocationOf(r).entry.Stamp());
  return 0;
}

int FatDrive::LookAt(const ResolvedPath& r, FindEntry* entry) const {
  const FatEntry& e = LocationOf(r).entry;
  if (r.components.empty()) {
    entry->attributes = attr::kDirectory;  // the root has no entry
    entry->size = 0;
    entry->stamp = DosStamp{};
    return 0;
  }
  entry->attributes = static_cast<uint8_t>(e.Attributes() & 0x3F);
  entry->size = e.IsDirectory() ? 0 : e.Size();
  entry->stamp = StampOfFat(e.Stamp());
  return 0;
}

int FatDrive::FreeSpace(uint64_t* bytes) const { return volume_->FreeSpace(bytes); }

int FatDrive::MakeDirectory(const ResolvedPath& r) {
  if (int error = BeforeWrite()) return error;
  const FatLocation& at = LocationOf(r);
  uint64_t slot = 0;
  if (int error = volume_->FreeSlot(at.directory, {}, &slot)) return error;
  return volume_->MakeDirectory(at.directory, slot, at.name11, NowStamp());
}

int FatDrive::Delete(const ResolvedPath& r) {
  if (int error = BeforeWrite()) return error;
  const FatEntry& entry = LocationOf(r).entry;
  // DOS does not delete a read-only file.
  if (entry.Attributes() & attr::kReadOnly) return kAccessDenied;
  return volume_->Remove(entry);
}

int FatDrive::Rename(const ResolvedPath& source, const ResolvedPath& target, const std::string&,
                     bool) {
  if (int error = BeforeWrite()) return error;
  const FatLocation& from = LocationOf(source);
  const FatLocation& to = LocationOf(target);
  if (target.exists) {
    // Only the same entry may stand there: a change of case, which a FAT name does not keep.
    return !target.isNulDevice && to.entry.offset == from.entry.offset ? 0 : kAccessDenied;
  }
  uint64_t slot = from.entry.offset;
  if (to.directory != from.directory) {
    // A directory moved elsewhere would need its ".." changed as well; DOS moves none.
    if (source.isDirectory) return kAccessDenied;
    if (int error = volume_->FreeSlot(to.directory, {}, &slot)) return error;
  }
  return volume_->Move(from.entry, slot, to.name11);
}

int FatDrive::SetStamp(const ResolvedPath& r, const DosStamp& stamp) {
  if (int error = BeforeWrite()) return error;
  return volume_->SetStamp(LocationOf(r).entry, FatOfStamp(stamp));
}

// Read-only alone or archive alone: the attribute byte becomes exactly that, so hidden and
// system go as on DOS; a directory keeps its directory bit.
int FatDrive::SetAttributesAlone(const ResolvedPath& r, bool readOnly) {
  if (r.components.empty()) return kAccessDenied;  // the root has no entry
  if (int error = BeforeWrite()) return error;
  const FatEntry& entry = LocationOf(r).entry;
  return volume_->SetAttributes(
      entry, static_cast<uint8_t>((entry.Attributes() & attr::kDirectory) |
                                  (readOnly ? attr::kReadOnly : attr::kArchive)));
}

int FatDrives::Open(const std::string& value, std::unique_ptr<DriveBackend>* drive, bool* readOnly,
                    std::string* problem) {
  std::string file;
  int partition = 0;
  ImageOfDriveValue(value, &file, &partition);
  auto volume = std::make_shared<FatVolume>();
  struct stat st = {};
  const bool known = stat(file.c_str(), &st) == 0;
  // A device is known by its number: two nodes may name the same one. Its volumes are known by
  // where they lie on its whole disk, which another entry may name through another node.
  MappedDevice device;
  const bool isDevice = known && S_ISBLK(st.st_mode);
  if (isDevice) {
    const DeviceOnDisk onDisk = DiskOfDevice(st.st_rdev);
    device = {st.st_rdev, onDisk.disk, onDisk.start, onDisk.partition, file};
    st.st_dev = 0;
    st.st_ino = st.st_rdev;
  }
  std::shared_ptr<ImageLock> lock;
  for (size_t i = 0; i < images_.size(); ++i) {
    if (images_[i].first == st.st_dev && images_[i].second == st.st_ino) lock = locks_[i];
  }
  // The whole disk and a partition device of it, the one held exclusively already: the other is
  // looked at through that hold, never opened exclusively beside it (which the kernel refuses).
  const MappedDevice* sameDisk = nullptr;
  for (const MappedDevice& mapped : devices_) {
    if (isDevice && !device.disk.empty() && mapped.disk == device.disk &&
        mapped.number != device.number && (mapped.partition == 0 || device.partition == 0)) {
      sameDisk = &mapped;
    }
  }
  const bool locked = lock != nullptr;
  int status =
      OpenImageDrive(value, locked || sameDisk != nullptr, volume.get(), readOnly, &lock, problem);
  const std::string volumeKey =
      isDevice && !device.disk.empty()
          ? "disk " + device.disk + "@" + std::to_string(device.start + volume->Offset())
          : std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "@" +
                std::to_string(volume->Offset());
  if (status == 0 && std::find(volumes_.begin(), volumes_.end(), volumeKey) != volumes_.end()) {
    status = kUnusableSettingStatus;
    *problem = "this volume is mapped to another drive letter already";
  } else if (status == 0 && sameDisk != nullptr) {
    // Two nodes of one disk would be two holds of it, one of them not exclusive.
    status = kUnusableSettingStatus;
    const std::string whole = device.partition == 0 ? file : sameDisk->node;
    *problem = "this disk is mapped to another drive letter already, through " + sameDisk->node +
               "; map all its volumes through " + whole + "@" +
               (device.partition == 0 ? std::string("N") : std::to_string(device.partition));
  }
  if (status == 0 && known && !locked) {
    images_.push_back({st.st_dev, st.st_ino});
    locks_.push_back(lock);
    if (isDevice) devices_.push_back(device);
  }
  if (status == 0 && known) {
    volumes_.push_back(volumeKey);
  }
  if (status != 0) return status;
  // The volume counts its writes and syncs with the drive's other steps, its reads with the
  // other read steps.
  std::shared_ptr<FaultSeam> faults = context_.faults;
  volume->SetFaultSeam([faults] { return faults->FailThis(FileStep::kWrite, false); });
  volume->SetReadFaultSeam([faults] { return faults->FailRead(FileStep::kRead); });
  *drive = std::make_unique<FatDrive>(std::move(volume), std::move(lock), context_);
  return 0;
}

}  // namespace bv
