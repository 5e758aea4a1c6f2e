// The directory search of a host directory: the host names whose DOS names match, kept packed
// and sorted in the order of their DOS names, each looked at only when FindNext reaches it, so
// a search of a directory of 100 000 files holds about 1.5 MB, not an entry of every file. A
// host name that is not a valid 8.3 name is invisible here, as it would be to a DOS program.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/disk/counted_calls.h"
#include "host/disk/dos_attributes.h"
#include "host/disk/dos_wildcard.h"
#include "host/disk/host_directory_drive.h"
#include "host/disk/host_entry_info.h"
#include "host/disk/host_errors.h"
#include "host/disk/host_listing.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

// DOS names hold ASCII letters only, so capitals are made without the locale's help (a
// directory of 100 000 names is sorted with some two million comparisons).
inline int AsciiCapital(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Compares two host names as their DOS names (in capitals) compare.
int CompareFolded(const char* x, const char* y) {
  for (;; ++x, ++y) {
    const int a = AsciiCapital(static_cast<unsigned char>(*x));
    const int b = AsciiCapital(static_cast<unsigned char>(*y));
    if (a != b || a == 0) return a - b;
  }
}

bool HasSmallLetter(const char* name) {
  for (; *name != '\0'; ++name) {
    if (*name >= 'a' && *name <= 'z') return true;
  }
  return false;
}

// The matching host names of a searched directory, which stays open for the lookups until the
// search goes.
class HostDirectoryCursor : public SearchCursor {
 public:
  HostDirectoryCursor(const std::string& directoryPath, uint8_t attributeMask,
                      bool keepsDosAttributes)
      : directoryPath_(directoryPath),
        attributeMask_(attributeMask),
        keepsDosAttributes_(keepsDosAttributes) {}
  ~HostDirectoryCursor() override {
    if (directoryFd_ >= 0) close(directoryFd_);
  }
  HostDirectoryCursor(const HostDirectoryCursor&) = delete;
  HostDirectoryCursor& operator=(const HostDirectoryCursor&) = delete;

  // Reads the directory's names that match the pattern (in its 11-character form): 0, or the
  // DOS error of a directory that cannot be read (its listing is a step of the seam).
  int List(FaultSeam* seam, const std::string& fcbPattern);
  int Next(FindEntry* entry) override;

 private:
  std::string directoryPath_;  // the searched host directory
  int directoryFd_ = -1;       // open for the lookups
  uint8_t attributeMask_ = 0;
  bool keepsDosAttributes_ = false;
  std::string hostNames_;        // the matching host names, each ended by a NUL byte
  std::vector<uint32_t> order_;  // their offsets in hostNames_, in the order of the DOS names
  size_t nextName_ = 0;          // the next of order_ to look at
};

int HostDirectoryCursor::List(FaultSeam* seam, const std::string& fcbPattern) {
  if (int e = CountedListing(seam)) return DosErrorOf(e, kDiskReadError);
  directoryFd_ = open(directoryPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory gone since it was resolved holds nothing; one that cannot be read, or whose
  // listing fails part way, is an error.
  int error = directoryFd_ < 0 ? errno : 0;
  if (directoryFd_ >= 0) {
    error = ForEachHostName(directoryFd_, ".", [&](const char* host, size_t length) {
      const std::string dos = DosNameOfHostName(host);
      if (dos.empty() || !MatchesFcbPattern(fcbPattern, dos)) return;
      order_.push_back(static_cast<uint32_t>(hostNames_.size()));
      hostNames_.append(host, length);
      hostNames_.push_back('\0');
    });
  }
  if (error != 0 && error != ENOENT && error != ENOTDIR && error != EACCES) {
    return DosErrorOf(error, kDiskReadError);
  }
  // In the order of the DOS names; of host names that differ only in case one DOS name is
  // seen: the host name in capitals, else the first in sorted order, as path resolution
  // picks them.
  const char* pool = hostNames_.data();
  auto before = [pool](uint32_t a, uint32_t b) {
    const char* x = pool + a;
    const char* y = pool + b;
    if (int c = CompareFolded(x, y)) return c < 0;
    const bool xCapitals = !HasSmallLetter(x), yCapitals = !HasSmallLetter(y);
    if (xCapitals != yCapitals) return xCapitals;
    return std::strcmp(x, y) < 0;
  };
  std::sort(order_.begin(), order_.end(), before);
  auto same = [pool](uint32_t a, uint32_t b) { return CompareFolded(pool + a, pool + b) == 0; };
  order_.erase(std::unique(order_.begin(), order_.end(), same), order_.end());
  order_.shrink_to_fit();
  return 0;
}

int HostDirectoryCursor::Next(FindEntry* entry) {
  while (nextName_ < order_.size()) {
    const char* host = hostNames_.data() + order_[nextName_++];
    FindEntry e;
    // A name gone since the search began is passed over.
    if (HostEntryInfoAt(directoryFd_, directoryPath_, host, keepsDosAttributes_, &e) != 0) {
      continue;
    }
    if (!WantedByMask(e.attributes, attributeMask_)) continue;
    e.name = DosNameOfHostName(host);
    *entry = std::move(e);
    return 0;
  }
  return kNoMoreFiles;
}

}  // namespace

int HostDirectoryDrive::FindFirst(const ResolvedPath& directory, const std::string& name,
                                  uint8_t attributeMask, FindState* state) const {
  // There are no volume labels here, and a search for the label alone finds nothing else.
  if (attributeMask == attr::kVolume) return kNoMoreFiles;
  const std::string& hostPath = HostPathOf(directory);
  const bool keepsDos = KeepsDosAttributes(hostPath);
  if (!directory.components.empty()) {
    // A subdirectory lists itself and its parent first.
    const std::string parent = hostPath.substr(0, hostPath.find_last_of('/'));
    for (const char* own : {".", ".."}) {
      if (!MatchesDosPattern(name, own)) continue;
      FindEntry e;
      if (HostEntryInfo(own[1] == '\0' ? hostPath : (parent.empty() ? "/" : parent), keepsDos,
                        &e) != 0) {
        continue;
      }
      e.attributes &= static_cast<uint8_t>(~(attr::kHidden | attr::kSystem));
      e.name = own;
      if (WantedByMask(e.attributes, attributeMask)) state->matches.push_back(e);
    }
  }
  auto cursor = std::make_unique<HostDirectoryCursor>(hostPath, attributeMask, keepsDos);
  if (int error = cursor->List(context_.faults.get(), FcbForm(name))) {
    state->matches.clear();
    return error;
  }
  state->rest = std::move(cursor);
  return 0;
}

}  // namespace bv
