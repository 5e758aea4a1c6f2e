// The host's answers about paths, kept for one epoch of the disk.
#include "host/disk/host_stat_cache.h"

#include <cerrno>

#include "host/disk/host_entry_info.h"

namespace bv {

namespace {

// A start looks at a few dozen paths; a run that looks at more between two waits (a long
// search) starts the kept answers afresh rather than holding them all.
constexpr size_t kKeptAnswers = 512;

bool Clean(int error) { return error == 0 || error == ENOENT || error == ENOTDIR; }

}  // namespace

void HostStatCache::Begin(const DriveContext& context) {
  if (epoch_ == context.epoch && followed_.size() + own_.size() < kKeptAnswers) return;
  followed_.clear();
  own_.clear();
  dosAttributes_.clear();
  epoch_ = context.epoch;
}

bool HostStatCache::KeepsDosAttributes(const DriveContext& context, const std::string& path,
                                       const struct stat& st) {
  if (!context.keepLooks) return bv::KeepsDosAttributes(path);
  Begin(context);
  const uint64_t device = st.st_dev;
  if (auto kept = dosAttributes_.find(device); kept != dosAttributes_.end()) return kept->second;
  return dosAttributes_[device] = bv::KeepsDosAttributes(path);
}

int HostStatCache::Stat(const DriveContext& context, const std::string& path, bool follow,
                        struct stat* st) {
  auto ask = [&] {
    if (context.faults != nullptr && context.faults->FailLook()) return EIO;
    return (follow ? stat(path.c_str(), st) : lstat(path.c_str(), st)) == 0 ? 0 : errno;
  };
  if (!context.keepLooks) return ask();
  Begin(context);
  auto& answers = follow ? followed_ : own_;
  if (auto kept = answers.find(path); kept != answers.end()) {
    *st = kept->second.st;
    return kept->second.error;
  }
  // What is no link is the same seen through links or not: one look answers both.
  if (follow) {
    if (auto own = own_.find(path);
        own != own_.end() && own->second.error == 0 && !S_ISLNK(own->second.st.st_mode)) {
      *st = own->second.st;
      return 0;
    }
  }
  const int error = ask();
  if (Clean(error)) {
    Answer answer;
    answer.error = error;
    if (error == 0) answer.st = *st;
    answers[path] = answer;
    if (!follow && error == 0 && !S_ISLNK(st->st_mode)) followed_[path] = answer;
  }
  return error;
}

}  // namespace bv
