// The directory search (find first / find next): the pattern's directory resolved as any path
// is, then the entries its drive finds, the ones looked at already first.
#include "host/disk/directory_search.h"

#include "host/disk/dos_disk.h"
#include "host/disk/drive_backend.h"

namespace bv {

int DosDisk::FindFirst(const std::string& pattern, uint8_t attributeMask, FindState* state,
                       FindEntry* entry) const {
  Note(Operation::kSearch, pattern);
  state->matches.clear();
  state->next = 0;
  state->rest.reset();

  size_t cut = pattern.find_last_of("\\/");
  std::string directory, name;
  if (cut != std::string::npos) {
    directory = pattern.substr(0, cut + 1);
    name = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    directory = pattern.substr(0, 2);
    name = pattern.substr(2);
  } else {
    name = pattern;
  }
  ResolvedPath r;
  // A directory that cannot be resolved for an error of the disk answers that error.
  if (int error = Resolve(directory, &r)) return error;
  if (!r.exists || !r.isDirectory) return kPathNotFound;
  if (name.empty()) return kNoMoreFiles;
  if (int error = BackendOf(r.drive)->FindFirst(r, name, attributeMask, state)) return error;
  return FindNext(state, entry);
}

int DosDisk::FindNext(FindState* state, FindEntry* entry) const {
  if (state->next < state->matches.size()) {
    *entry = state->matches[state->next++];
    return 0;
  }
  return state->rest != nullptr ? state->rest->Next(entry) : kNoMoreFiles;
}

}  // namespace bv
