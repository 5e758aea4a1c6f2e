// The search text of the directory viewer: where it starts, and what a typed text searches
// for once its missing parts are filled in.
#pragma once

#include <string>

namespace bv {

// A path split as DOS splits it: the directory up to and including its last "\" (or "/",
// which DOS paths here take as a separator too; or else the drive and its colon), the name,
// and the extension from the name's last point on.
struct DosPathParts {
  std::string directory, name, extension;
};
DosPathParts SplitDosPath(const std::string& path);

// The current directory followed by "*.*" with exactly one backslash between them
// ("C:\TAV" gives "C:\TAV\*.*", the root "C:\" gives "C:\*.*").
std::string StartingSearchText(const std::string& currentDirectory);

// At most 79 characters of the typed text, split; an empty name becomes "*" and an empty
// extension ".*". So a text ending in a directory's name without a backslash searches for that
// name with any extension and finds the directory's own entry, not its contents.
std::string CompleteSearchText(const std::string& typed);

}  // namespace bv
