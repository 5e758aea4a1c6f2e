// The directory search of a FAT volume: the searched directory is read a cluster at a time as
// FindNext reaches its entries, so that a search of a directory of 60 000 files holds one
// cluster of it and the entry it delivers, not a match of every file.
#include <algorithm>
#include <memory>

#include "host/disk/dos_attributes.h"
#include "host/disk/dos_wildcard.h"
#include "host/disk/fat_drive.h"

namespace bv {

namespace {

class FatSearchCursor : public SearchCursor {
 public:
  FatSearchCursor(const std::string& name, uint8_t attributeMask)
      : fcbPattern_(FcbForm(name)), attributeMask_(attributeMask) {}

  int Open(const FatVolume& volume, uint32_t directory) {
    return directory_.Open(volume, directory);
  }

  int Next(FindEntry* found) override {
    for (;;) {
      if (int error = directory_.Next(&entry_)) return error;  // kNoMoreFiles at the end
      const FatEntry& e = entry_;
      const uint8_t attributes = static_cast<uint8_t>(e.Attributes() & 0x3F);
      // A search for the label alone finds the label; other searches pass it over.
      if ((attributeMask_ == attr::kVolume) != e.IsLabel()) continue;
      if (!e.IsLabel() && !WantedByMask(attributes, attributeMask_)) continue;
      if (!e.IsLabel() && !MatchesFcbPattern(fcbPattern_, e.name)) continue;
      found->name = e.name;
      if (e.IsLabel())
        found->name.erase(std::remove(found->name.begin(), found->name.end(), '.'),
                          found->name.end());
      found->attributes = attributes;
      found->size = e.IsDirectory() ? 0 : e.Size();
      found->stamp = StampOfFat(e.Stamp());
      return 0;
    }
  }

 private:
  std::string fcbPattern_;
  uint8_t attributeMask_ = 0;
  FatDirectoryCursor directory_;
  FatEntry entry_;  // the entry last read, its name and long names reused for the next
};

}  // namespace

int FatDrive::FindFirst(const ResolvedPath& directory, const std::string& name,
                        uint8_t attributeMask, FindState* state) const {
  if (context_.faults->FailRead(FileStep::kList)) return kDiskReadError;
  auto cursor = std::make_unique<FatSearchCursor>(name, attributeMask);
  if (int error = cursor->Open(*volume_, DirectoryOf(directory))) return error;
  state->rest = std::move(cursor);
  return 0;
}

}  // namespace bv
