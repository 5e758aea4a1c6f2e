// Files kept open for a run: the store's setup and list files, read record by record. The
// drive keeps the file open (see host_kept_file.h); a drive that keeps nothing open has the
// file read by name each time.
#include "host/disk/kept_file.h"

#include "host/disk/dos_disk.h"
#include "host/disk/drive_backend.h"

namespace bv {

KeptFile::~KeptFile() { Close(); }

void KeptFile::Close() {
  handle_.reset();
  byName_ = false;
  path_.clear();
}

int DosDisk::OpenKept(const std::string& path, KeptFile* file) const {
  Note(Operation::kRead, path);
  file->Close();
  file->path_ = path;
  ResolvedPath r;
  if (int error = Resolve(path, &r)) return error;
  if (r.isNulDevice || !r.exists) return kFileNotFound;
  if (r.isDirectory) return kAccessDenied;
  std::unique_ptr<KeptHandle> handle;
  if (int error = BackendOf(r.drive)->KeepOpen(r, context_.epoch, &handle)) return error;
  file->byName_ = handle == nullptr;
  file->handle_ = std::move(handle);
  return 0;
}

int DosDisk::RefreshKept(KeptFile* file, bool* readOnly) const {
  if (file->path_.empty()) return kFileNotOpen;
  // Read by name: the name names whatever it names now.
  auto byName = [&] {
    uint8_t attributes = 0;
    if (int error = GetAttributes(file->path_, &attributes)) return error;
    if (attributes & attr::kDirectory) return static_cast<int>(kAccessDenied);
    if (readOnly != nullptr) *readOnly = (attributes & attr::kReadOnly) != 0;
    return 0;
  };
  if (file->byName_) return byName();
  if (file->handle_ != nullptr && file->handle_->StillNamed(context_.epoch, readOnly)) return 0;
  // Replaced, renamed or gone: the name is looked up again, as a read by name would.
  const std::string path = file->path_;
  if (int error = OpenKept(path, file)) return error;
  if (file->byName_) return byName();
  return readOnly != nullptr ? file->handle_->ReadOnly(readOnly) : 0;
}

int DosDisk::ReadKeptRecord(KeptFile* file, size_t recordSize, uint32_t index,
                            uint8_t* record) const {
  if (file->byName_) return ReadRecord(file->path_, recordSize, index, record);
  if (int error = RefreshKept(file)) return error;
  if (file->byName_) return ReadRecord(file->path_, recordSize, index, record);
  Note(Operation::kRead, file->path_);
  return file->handle_->ReadRecord(context_.epoch, recordSize, index, record);
}

}  // namespace bv
