// Files of a FAT volume kept for the run: the setup and list files of a home inside an image.
#include "host/disk/fat_kept_file.h"

#include <algorithm>
#include <cstring>

#include "host/disk/dos_attributes.h"
#include "host/disk/fat_file_reader.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// The store's files are a few kilobytes; a kept file up to this size is read whole.
constexpr uint64_t kKeptBytesLimit = 1 << 20;

}  // namespace

bool FatKeptFile::StillNamed(uint64_t epoch, bool* readOnly) {
  if (readOnly == nullptr && checkedEpoch_ == epoch) return true;
  FatEntry now;
  bool found = false;
  // A look that fails, like a name that names another entry now, has the file opened again by
  // name, which answers the failure.
  if (findAgain_(&now, &found) != 0 || !found || now.offset != entry_.offset ||
      std::memcmp(now.raw, entry_.raw, sizeof now.raw) != 0) {
    return false;
  }
  if (readOnly != nullptr) *readOnly = (entry_.Attributes() & attr::kReadOnly) != 0;
  checkedEpoch_ = epoch;
  return true;
}

int FatKeptFile::ReadOnly(bool* readOnly) {
  *readOnly = (entry_.Attributes() & attr::kReadOnly) != 0;
  return 0;
}

int FatKeptFile::ReadRecord(uint64_t epoch, size_t recordSize, uint32_t index, uint8_t* record) {
  FatFileReader reader(volume_, entry_);
  const uint64_t offset = static_cast<uint64_t>(index) * recordSize;
  if (bytesEpoch_ != epoch) {
    bytes_.clear();
    bytesEpoch_ = 0;
    uint64_t length = 0;
    if (int error = reader.Size(&length)) return error;
    if (length <= kKeptBytesLimit) {
      bytes_.resize(static_cast<size_t>(length));
      size_t done = 0;
      while (done < bytes_.size()) {
        size_t got = 0;
        if (int error = reader.ReadAt(done, bytes_.data() + done, bytes_.size() - done, &got)) {
          bytes_.clear();
          return error;
        }
        if (got == 0) break;
        done += got;
      }
      bytes_.resize(done);
      bytesEpoch_ = epoch;
    }
  }
  if (bytesEpoch_ == epoch) {
    // A record not wholly in the file is a read past the end.
    if (offset + recordSize > bytes_.size()) return kDiskReadError;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), recordSize, record);
    return 0;
  }
  uint64_t length = 0;
  if (int error = reader.Size(&length)) return error;
  if (offset + recordSize > length) return kDiskReadError;
  size_t done = 0;
  while (done < recordSize) {
    size_t got = 0;
    if (int error = reader.ReadAt(offset + done, record + done, recordSize - done, &got)) {
      return error;
    }
    if (got == 0) return kDiskReadError;
    done += got;
  }
  return 0;
}

}  // namespace bv
