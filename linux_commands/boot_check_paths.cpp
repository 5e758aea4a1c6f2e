/*
 * Turns the names a boot file's lines give into full DOS paths and asks a lookup whether they
 * exist. A name is completed from its drive's current directory, its "." and ".." parts are
 * resolved, and it is put in capitals. An unknown directory or an unanswered lookup is carried on
 * as its own outcome, apart from a plain no.
 */
#include "linux_commands/boot_check_paths.h"

namespace bv {
namespace boot_check {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperOf(c);
  return out;
}

std::string_view FirstWord(std::string_view text, std::string_view ends) {
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end]) &&
         ends.find(text[end]) == std::string_view::npos) {
    ++end;
  }
  return text.substr(0, end);
}

std::string Joined(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '\\') return directory + name;
  return directory + "\\" + name;
}

// The text must start with a drive, colon and separator: those three characters are copied as they
// stand. Empty parts are dropped, so "C:\A\\B\" gives "C:\A\B".
std::string Normalised(const std::string& full) {
  std::vector<std::string> parts;
  std::string part;
  // Runs one past the end, so that the last part is stored too.
  for (size_t i = 3; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == '\\' || full[i] == '/') {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += full[i];
    }
  }
  std::string out = full.substr(0, 3);
  for (size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "" : "\\") + parts[i];
  return out;
}

// A drive with no entry stands in its root; an entry holding nullopt means a directory that cannot
// be known.
std::optional<std::string> Place::DirectoryOf(char letter) const {
  auto it = directories.find(letter);
  if (it == directories.end()) return std::string(1, letter) + ":\\";
  return it->second;
}

std::optional<std::string> Place::FullPath(const std::string& path) const {
  std::optional<std::string> full = FullPathAsWritten(path);
  if (full) *full = Upper(*full);
  return full;
}

std::optional<std::string> Place::FullPathAsWritten(const std::string& path) const {
  char letter = drive;
  std::string rest = path;
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    letter = Upper(path.substr(0, 1))[0];
    rest = path.substr(2);
  }
  // A path from the root needs no current directory, so it resolves even where that is unknown.
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    return Normalised(std::string(1, letter) + ":\\" + rest.substr(1));
  }
  const std::optional<std::string> directory = DirectoryOf(letter);
  if (!directory) return std::nullopt;
  return Normalised(Joined(*directory, rest));
}

// A yes wins even after an unanswered candidate; a no needs every candidate answered no.
Found LookFor(const FileLookup& lookup, const std::vector<std::string>& candidates) {
  bool cannotTell = false;
  for (const std::string& candidate : candidates) {
    const std::optional<bool> exists = lookup(candidate);
    if (!exists) {
      cannotTell = true;
    } else if (*exists) {
      return Found::kYes;
    }
  }
  return cannotTell ? Found::kCannotTell : Found::kNo;
}

}  // namespace boot_check

// Unanswered lookups are kept as well, so they are not repeated while held.
std::optional<bool> KeptLookups::operator()(const std::string& dosPath) {
  if (const auto kept = answers_.find(dosPath); kept != answers_.end()) return kept->second;
  const std::optional<bool> answer = lookup_(dosPath);
  // Full: the answers kept so far go, and the file's later lines keep what they ask next.
  if (answers_.size() >= kLimit) answers_.clear();
  answers_.emplace(dosPath, answer);
  return answer;
}

}  // namespace bv
