// DOS wildcard patterns on 8.3 names, and the DOS name of a host file name. A host name that is
// not a valid 8.3 name has no DOS name: a DOS program could not see it.
#pragma once

#include <string>

namespace bv {

// True when the 8.3 name matches the DOS wildcard pattern (name and extension matched
// separately; "*" fills the rest of its part; "?" matches one character or none at the end
// of a part; "*.*" matches every name, also those without an extension).
bool MatchesDosPattern(const std::string& pattern, const std::string& name);

// The 11 characters of a name or a pattern as a directory entry holds them: the name part
// padded with blanks to 8, the extension padded to 3; in a pattern "*" fills the rest of its
// part with "?". Characters beyond 8 (or 3) are dropped, as DOS drops them.
std::string FcbForm(const std::string& text);

// MatchesDosPattern for a pattern already in its 11-character form (FcbForm), so that a search
// through many names makes it once.
bool MatchesFcbPattern(const std::string& fcbPattern, const std::string& name);

// The name a DOS program sees for a host file name: the name in capitals when it is a valid
// 8.3 name (1 to 8 characters, optionally a point and 1 to 3 more, of the characters DOS
// allows in names), else "" (a DOS program could not name that file).
std::string DosNameOfHostName(const std::string& hostName);

}  // namespace bv
