// Host names matched as DOS matches names: in capitals, a final point dropped.
#include "host/disk/host_name_lookup.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/disk/counted_calls.h"
#include "host/disk/dos_case.h"
#include "host/disk/dos_name_rules.h"
#include "host/disk/host_errors.h"
#include "host/disk/host_listing.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

constexpr size_t kKeptListingNames = 4096;

// A directory whose entries take this many bytes (about 700 names on ext4) costs more to list
// than asking the kernel for each spelling of a short name: the 64 spellings of TAV.CFG are
// looked up in a tenth of the time /usr/bin's 1 500 names take to be read.
constexpr off_t kProbedDirectoryBytes = 32768;
constexpr size_t kMostProbedSpellings = 64;

// The spellings a name of these characters has on the host: each letter in either case.
std::vector<std::string> Spellings(const std::string& upper) {
  std::vector<std::string> spellings{""};
  for (char c : upper) {
    const size_t count = spellings.size();
    if (c >= 'A' && c <= 'Z') {
      for (size_t i = 0; i < count; ++i) spellings.push_back(spellings[i] + char(c - 'A' + 'a'));
    }
    for (size_t i = 0; i < count; ++i) spellings[i] += c;
  }
  return spellings;
}

size_t LettersIn(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
}

// Whether every user may list and search the directory: then the names a listing would show
// are the names a lookup finds, and the spellings can be asked for instead.
bool OpenToEveryone(const struct stat& st) {
  return (st.st_mode & (S_IROTH | S_IXOTH)) == (S_IROTH | S_IXOTH);
}

int64_t ModifiedNanoseconds(const struct stat& st) {
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

// A directory by what it is (device and inode), whichever path reached it.
std::string IdentityOf(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

}  // namespace

const std::vector<std::string>* HostNameLookup::KeptNames(const DriveContext& context,
                                                          const struct stat& directory) const {
  if (context.epoch != listedEpoch_) return nullptr;
  auto kept = listings_.find(IdentityOf(directory));
  if (kept == listings_.end() || kept->second.modified != ModifiedNanoseconds(directory)) {
    return nullptr;
  }
  return &kept->second.names;
}

int HostNameLookup::Match(const DriveContext& context, const std::string& directory,
                          const std::string& component, bool wantDirectory,
                          const struct stat* directoryStat, struct stat* matchStat,
                          std::string* match) {
  match->clear();
  FaultSeam* seam = context.faults.get();
  // What this disk changed since, or another program while it waited, may have changed any
  // directory's names.
  if (context.epoch != listedEpoch_) {
    listings_.clear();
    probes_.clear();
    listedEpoch_ = context.epoch;
  }
  auto pathOf = [&](const std::string& hostName) {
    return directory == "/" ? "/" + hostName : directory + "/" + hostName;
  };
  // The entry itself first: a name that is not there is one look, and so is one that is no
  // link. A look the host cannot answer (an I/O error) is that error, never a name not there;
  // a name this user may not look at is none, as to every program of this user.
  int lookError = 0;
  auto fits = [&](const std::string& hostName) {
    const std::string path = pathOf(hostName);
    struct stat& st = *matchStat;
    if (int e = stats_.Stat(context, path, false, &st)) {
      if (e != ENOENT && e != ENOTDIR && e != EACCES && e != ENAMETOOLONG) lookError = e;
      return false;
    }
    if (!S_ISLNK(st.st_mode)) return !wantDirectory || S_ISDIR(st.st_mode);
    struct stat target;
    if (stats_.Stat(context, path, true, &target) != 0) {
      return !wantDirectory;  // a link that leads nowhere is still a name DOS sees
    }
    st = target;
    return !wantDirectory || S_ISDIR(st.st_mode);
  };
  // Listings stand while the directory's modification time does.
  auto standing = [&](const struct stat& st) -> const Listing* {
    auto kept = listings_.find(IdentityOf(st));
    if (kept == listings_.end() || kept->second.modified != ModifiedNanoseconds(st)) return nullptr;
    return &kept->second;
  };
  // With the directory's stat at hand and its names kept, a spelling that is not among them is
  // not looked for.
  const Listing* kept = directoryStat != nullptr && S_ISDIR(directoryStat->st_mode)
                            ? standing(*directoryStat)
                            : nullptr;
  if (kept == nullptr ||
      std::find(kept->names.begin(), kept->names.end(), component) != kept->names.end()) {
    if (fits(component)) {
      *match = component;
      return 0;
    }
    if (lookError != 0) return DosErrorOf(lookError, kDiskReadError);
  }
  struct stat dirStat;
  if (directoryStat != nullptr) {
    dirStat = *directoryStat;
  } else if (int e = stats_.Stat(context, directory, true, &dirStat)) {
    return e == ENOENT || e == ENOTDIR ? 0 : DosErrorOf(e, kDiskReadError);
  }
  if (!S_ISDIR(dirStat.st_mode)) return 0;
  const std::string key = DosUpper(WithoutFinalPoint(component));

  std::vector<std::string> candidates;
  if (kept == nullptr) kept = standing(dirStat);
  const std::string probeKey = IdentityOf(dirStat) + "/" + key;
  auto probed = probes_.find(probeKey);
  if (kept != nullptr) {
    for (const std::string& name : kept->names) {
      if (name.size() == key.size() && DosUpper(name) == key) candidates.push_back(name);
    }
  } else if (probed != probes_.end() && probed->second.modified == ModifiedNanoseconds(dirStat)) {
    candidates = probed->second.names;
  } else if (dirStat.st_size >= kProbedDirectoryBytes && OpenToEveryone(dirStat) &&
             LettersIn(key) < 64 && (size_t{1} << LettersIn(key)) <= kMostProbedSpellings) {
    // A name matches when it has the key's length and each letter in either case: those
    // spellings are all there is to look for. A link that leads nowhere is a name as well.
    if (int e = CountedListing(seam)) return DosErrorOf(e, kDiskReadError);
    for (const std::string& spelling : Spellings(key)) {
      struct stat st;
      if (int e = stats_.Stat(context, pathOf(spelling), false, &st); e == 0) {
        candidates.push_back(spelling);
      } else if (e != ENOENT) {
        return DosErrorOf(e, kDiskReadError);
      }
    }
    Listing found;
    found.modified = ModifiedNanoseconds(dirStat);
    found.names = candidates;
    probes_[probeKey] = std::move(found);
  } else {
    // A directory that cannot be read is an error, not a directory without the name; one whose
    // names this user may not see (a PATH directory of another user's) shows none, as to every
    // program of this user.
    if (int e = CountedListing(seam)) return DosErrorOf(e, kDiskReadError);
    Listing listing;
    listing.modified = ModifiedNanoseconds(dirStat);
    bool keep = true;
    const int e =
        ForEachHostName(AT_FDCWD, directory.c_str(), [&](const char* name, size_t length) {
          if (keep) {
            listing.names.emplace_back(name, length);
            keep = listing.names.size() <= kKeptListingNames;
          }
          // Most names of a large directory differ in length: they are passed over unread.
          if (length == key.size() && DosUpper(std::string(name, length)) == key) {
            candidates.emplace_back(name, length);
          }
        });
    if (e == ENOENT || e == ENOTDIR || e == EACCES) return 0;
    if (e != 0) return DosErrorOf(e, kDiskReadError);
    if (keep) {
      listings_[IdentityOf(dirStat)] = std::move(listing);
    } else {
      listings_.erase(IdentityOf(dirStat));
    }
  }
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& name : candidates) {
    if (fits(name)) {
      *match = name;
      return 0;
    }
    if (lookError != 0) return DosErrorOf(lookError, kDiskReadError);
  }
  return 0;
}

}  // namespace bv
