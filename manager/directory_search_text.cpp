/*
 * Builds search texts by string work alone; CompleteSearchText splits with SplitDosPath, fills the
 * gaps and rejoins the parts in order.
 */
#include "manager/directory_search_text.h"

namespace bv {

namespace {
constexpr size_t kSearchTextLimit = 79;
}

DosPathParts SplitDosPath(const std::string& path) {
  DosPathParts parts;
  size_t nameStart = path.find_last_of("\\/");
  if (nameStart != std::string::npos) {
    ++nameStart;
  } else {
    nameStart = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  }
  parts.directory = path.substr(0, nameStart);
  const std::string rest = path.substr(nameStart);
  const size_t point = rest.find_last_of('.');
  // Without a point, npos makes substr take all of rest.
  parts.name = rest.substr(0, point);
  if (point != std::string::npos) parts.extension = rest.substr(point);
  return parts;
}

std::string StartingSearchText(const std::string& currentDirectory) {
  const bool endsInBackslash = !currentDirectory.empty() && currentDirectory.back() == '\\';
  return currentDirectory + (endsInBackslash ? "" : "\\") + "*.*";
}

std::string CompleteSearchText(const std::string& typed) {
  // The cut precedes the filling, so 79 characters ending in a backslash grow to 82.
  DosPathParts parts = SplitDosPath(typed.substr(0, kSearchTextLimit));
  if (parts.name.empty()) parts.name = "*";
  // A trailing point is already an extension: "FOO." stays "FOO.".
  if (parts.extension.empty()) parts.extension = ".*";
  return parts.directory + parts.name + parts.extension;
}

}  // namespace bv
