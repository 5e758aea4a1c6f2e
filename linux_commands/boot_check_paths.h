// The pieces both boot checks read their lines with: the words of a line, the drives' current
// directories and the full paths DOS makes of the names a line gives, and the look for a file
// among the names it may have. The checks are fed every line of a stored file of any length,
// so what each line asks is looked at in place.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux_commands/boot_check.h"

namespace bv {
namespace boot_check {

// Where a variable's value is not known, its expansion holds this byte; a name that holds it
// cannot be judged. (A NUL never stands in a DOS path either.)
constexpr char kUnknown = '\0';

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr char UpperOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Upper(std::string_view text);

// The text without the blanks at its ends (a CR at its end too), as a view of it.
inline std::string_view Trimmed(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && (IsBlank(text[end - 1]) || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}

inline bool Known(std::string_view text) { return text.find(kUnknown) == std::string_view::npos; }

// The first word of a text, up to a blank or a character of `ends`.
std::string_view FirstWord(std::string_view text, std::string_view ends);

// A directory and a name joined by one backslash.
std::string Joined(const std::string& directory, const std::string& name);

// "C:\DOS\..\UTIL\.\X" as DOS resolves it, "C:\UTIL\X"; ".." never climbs above the root.
std::string Normalised(const std::string& full);

// The drives' current directories as a batch file moves them: each "C:\..." or unknown.
struct Place {
  char drive = 'C';
  std::map<char, std::optional<std::string>> directories;

  std::optional<std::string> DirectoryOf(char letter) const;
  // The full path a path of a command line names ("C:\X", "C:X", "\X", "X"), in capitals
  // as DOS names it.
  std::optional<std::string> FullPath(const std::string& path) const;

 private:
  std::optional<std::string> FullPathAsWritten(const std::string& path) const;
};

// The outcome of looking for one file among candidates.
enum class Found { kYes, kNo, kCannotTell };

Found LookFor(const FileLookup& lookup, const std::vector<std::string>& candidates);

}  // namespace boot_check
}  // namespace bv
