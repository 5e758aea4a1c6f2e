// DOS file attributes: read-only 01h when the owner may not write, archive 20h on every file,
// directory 10h; hidden and system only where the drive keeps them (a FAT volume, a vfat
// mount). What each drive keeps is its backend's to say.
#include "host/disk/dos_attributes.h"

#include "host/disk/dos_disk.h"
#include "host/disk/drive_backend.h"

namespace bv {

int DosDisk::GetAttributes(const std::string& path, uint8_t* attributes) const {
  Note(Operation::kReadAttributes, path);
  *attributes = 0;
  ResolvedPath r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice || !r.exists) return kFileNotFound;
  FindEntry entry;
  if (int error = BackendOf(r.drive)->LookAt(r, &entry)) return error;
  *attributes = entry.attributes;
  return 0;
}

int DosDisk::GetFileEntry(const std::string& path, FindEntry* entry) const {
  Note(Operation::kReadSize, path);
  *entry = FindEntry{};
  ResolvedPath r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice || !r.exists) return kFileNotFound;
  if (r.isDirectory) return kAccessDenied;
  return BackendOf(r.drive)->LookAt(r, entry);
}

int DosDisk::SetAttributesAlone(const std::string& path, bool readOnly) {
  Note(Operation::kSetAttributes, path);
  ResolvedPath r;
  if (int error = ResolveForChange(path, &r)) return error;
  if (r.isNulDevice) return kAccessDenied;
  if (!r.exists) return kFileNotFound;
  return Changed(BackendOf(r.drive)->SetAttributesAlone(r, readOnly));
}

int DosDisk::SetReadOnlyAlone(const std::string& path) { return SetAttributesAlone(path, true); }

int DosDisk::SetArchiveAlone(const std::string& path) { return SetAttributesAlone(path, false); }

}  // namespace bv
