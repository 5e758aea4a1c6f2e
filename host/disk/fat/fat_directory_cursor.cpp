// A directory's entries read as they are asked for, one region at a time: the same reads, in
// the same order, as a listing of the whole directory makes, each made only once its first
// entry is wanted.
#include "host/disk/fat/fat_directory_cursor.h"

#include <cstring>

#include "host/disk/fat/fat_volume.h"
#include "program/status_numbers.h"

namespace bv {

int FatDirectoryCursor::Open(const FatVolume& volume, uint32_t directory) {
  volume_ = &volume;
  nextRegion_ = 0;
  bytes_.clear();
  at_ = 0;
  ended_ = false;
  longName_.clear();
  if (int error = volume.DirectoryRegions(directory, &regions_)) {
    End();
    return error;
  }
  return kDosOk;
}

int FatDirectoryCursor::Next(FatEntry* entry) {
  while (!ended_) {
    if (at_ + kEntryBytes > bytes_.size()) {
      if (nextRegion_ == regions_.size()) break;
      const auto [offset, length] = regions_[nextRegion_++];
      regionOffset_ = offset;
      at_ = 0;
      bytes_.resize(length);
      if (int error = volume_->io_.ReadAt(offset, bytes_.data(), bytes_.size())) {
        End();
        return error;
      }
      continue;
    }
    const uint8_t* raw = &bytes_[at_];
    const uint64_t slot = regionOffset_ + at_;
    at_ += kEntryBytes;
    if (raw[kEntryName] == kEntryEndMark) break;  // no entry after it is in use
    if (raw[kEntryName] == kEntryFreeMark) {
      longName_.clear();
      continue;
    }
    if (IsLongNameEntry(raw)) {
      // A long name: skipped as DOS skips it, remembered for its file.
      if (longName_.empty() || raw[kLongNameChecksum] != longChecksum_) longName_.clear();
      longChecksum_ = raw[kLongNameChecksum];
      longName_.push_back(slot);
      continue;
    }
    std::memcpy(entry->raw, raw, kEntryBytes);
    entry->offset = slot;
    entry->longName.clear();
    if (!longName_.empty() && longChecksum_ == LongNameChecksum(raw)) entry->longName = longName_;
    longName_.clear();
    entry->name = DosNameOfEntry(raw);
    return kDosOk;
  }
  End();
  return kNoMoreFiles;
}

void FatDirectoryCursor::End() {
  // Nothing more comes: the region in memory is given back.
  ended_ = true;
  bytes_ = {};
  at_ = 0;
  longName_.clear();
}

}  // namespace bv
