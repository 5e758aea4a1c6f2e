// Host names matched as DOS matches names: in capitals, a final point dropped.
#include "host/disk/host_name_lookup.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/disk/counted_calls.h"
#include "host/disk/dos_case.h"
#include "host/disk/dos_name_rules.h"
#include "host/disk/host_errors.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

constexpr size_t kKeptListingNames = 4096;

int64_t ModifiedNanoseconds(const struct stat& st) {
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

int HostNameLookup::Match(FaultSeam* seam, const std::string& directory,
                          const std::string& component, bool wantDirectory,
                          const struct stat* directoryStat, struct stat* matchStat,
                          uint64_t changes, std::string* match) {
  match->clear();
  // What this disk wrote, renamed or deleted since may have changed any directory's names.
  if (changes != listedChanges_) {
    listings_.clear();
    listedChanges_ = changes;
  }
  auto fits = [&](const std::string& hostName) {
    std::string path = directory == "/" ? "/" + hostName : directory + "/" + hostName;
    struct stat& st = *matchStat;
    if (stat(path.c_str(), &st) != 0) {
      if (wantDirectory || lstat(path.c_str(), &st) != 0) return false;
      return true;  // a link that leads nowhere is still a name DOS sees
    }
    return !wantDirectory || S_ISDIR(st.st_mode);
  };
  // Listings stand while the directory's modification time does.
  auto identityOf = [](const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  };
  auto standing = [&](const struct stat& st) -> const Listing* {
    auto kept = listings_.find(identityOf(st));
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
  }
  struct stat dirStat;
  if (directoryStat != nullptr) {
    dirStat = *directoryStat;
  } else if (stat(directory.c_str(), &dirStat) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? 0 : DosErrorOf(errno, kDiskReadError);
  }
  if (!S_ISDIR(dirStat.st_mode)) return 0;
  const std::string key = DosUpper(WithoutFinalPoint(component));

  std::vector<std::string> candidates;
  if (kept == nullptr) kept = standing(dirStat);
  if (kept != nullptr) {
    for (const std::string& name : kept->names) {
      if (name.size() == key.size() && DosUpper(name) == key) candidates.push_back(name);
    }
  } else {
    // A directory that cannot be read is an error, not a directory without the name; one whose
    // names this user may not see (a PATH directory of another user's) shows none, as to every
    // program of this user.
    if (int e = CountedListing(seam)) return DosErrorOf(e, kDiskReadError);
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
      return errno == ENOENT || errno == ENOTDIR || errno == EACCES
                 ? 0
                 : DosErrorOf(errno, kDiskReadError);
    }
    Listing listing;
    listing.modified = ModifiedNanoseconds(dirStat);
    bool keep = true;
    while (dirent* e = readdir(dir)) {
      const size_t length = std::strlen(e->d_name);
      std::string name;
      if (keep) {
        name = e->d_name;
        if (name != "." && name != "..") listing.names.push_back(name);
        keep = listing.names.size() <= kKeptListingNames;
      }
      // Most names of a large directory differ in length: they are passed over unread.
      if (length != key.size()) continue;
      if (name.empty()) name = e->d_name;
      if (name == "." || name == "..") continue;
      if (DosUpper(name) == key) candidates.push_back(name);
    }
    closedir(dir);
    if (keep) {
      listings_[identityOf(dirStat)] = std::move(listing);
    } else {
      listings_.erase(identityOf(dirStat));
    }
  }
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& name : candidates) {
    if (fits(name)) {
      *match = name;
      return 0;
    }
  }
  return 0;
}

}  // namespace bv
