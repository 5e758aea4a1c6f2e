#include "linux_commands/boot_check.h"

#include <cstddef>
#include <map>
#include <string_view>

namespace bv {

namespace {

// Where a variable's value is not known, its expansion holds this byte; a name that holds it
// cannot be judged. (A NUL never stands in a DOS path either.)
constexpr char kUnknown = '\0';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && (IsBlank(text[end - 1]) || text[end - 1] == '\r')) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool Known(const std::string& text) { return text.find(kUnknown) == std::string::npos; }

// The first word of a text, up to a blank or a character that ends a command's name.
std::string FirstWord(const std::string& text, const std::string& ends) {
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end]) && ends.find(text[end]) == std::string::npos) {
    ++end;
  }
  return text.substr(0, end);
}

// A directory and a name joined by one backslash.
std::string Joined(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '\\') return directory + name;
  return directory + "\\" + name;
}

// "C:\DOS\..\UTIL\.\X" as DOS resolves it, "C:\UTIL\X"; ".." never climbs above the root.
std::string Normalised(const std::string& full) {
  std::vector<std::string> parts;
  std::string part;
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

// The drives' current directories as a batch file moves them: each "C:\..." or unknown.
struct Place {
  char drive = 'C';
  std::map<char, std::optional<std::string>> directories;

  std::optional<std::string> DirectoryOf(char letter) const {
    auto it = directories.find(letter);
    if (it == directories.end()) return std::string(1, letter) + ":\\";
    return it->second;
  }

  // The full path a path of a command line names ("C:\X", "C:X", "\X", "X"), in capitals
  // as DOS names it.
  std::optional<std::string> FullPath(const std::string& path) const {
    std::optional<std::string> full = FullPathAsWritten(path);
    if (full) *full = Upper(*full);
    return full;
  }

 private:
  std::optional<std::string> FullPathAsWritten(const std::string& path) const {
    char letter = drive;
    std::string rest = path;
    if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
      letter = Upper(path.substr(0, 1))[0];
      rest = path.substr(2);
    }
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
      return Normalised(std::string(1, letter) + ":\\" + rest.substr(1));
    }
    const std::optional<std::string> directory = DirectoryOf(letter);
    if (!directory) return std::nullopt;
    return Normalised(Joined(*directory, rest));
  }
};

std::string LastComponent(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ExtensionOf(const std::string& path) {
  const std::string last = LastComponent(path);
  const size_t point = last.rfind('.');
  return point == std::string::npos ? "" : Upper(last.substr(point + 1));
}

// The outcome of looking for one file among candidates.
enum class Found { kYes, kNo, kCannotTell };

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

// The files a program name stands for in one place: itself when it names .COM, .EXE or .BAT,
// else those three in DOS's order; none when DOS would not start it at all.
std::vector<std::string> ProgramCandidates(const std::string& full) {
  const std::string extension = ExtensionOf(full);
  if (extension.empty()) {
    std::string base = full;
    if (!base.empty() && base.back() == '.') base.pop_back();  // "MOUSE." has no extension
    return {base + ".COM", base + ".EXE", base + ".BAT"};
  }
  if (extension == "COM" || extension == "EXE" || extension == "BAT") return {full};
  return {};
}

// ---- CONFIG.SYS

// The file a CONFIG.SYS directive loads, or "" when the directive loads none (or the line
// names none that can be judged). DEVICEHIGH's switches (/L:1,12048;2,8000, /S, SIZE=hex in
// DOS 5) may stand before the "=" or after it, each ended by a blank or by the "=" itself, as
// DOS's memory optimiser writes them: "DEVICEHIGH /L:1,12048 =C:\DOS\SETVER.EXE".
std::string LoadedFile(const std::string& keyword, const std::string& value) {
  const bool device = keyword == "DEVICE" || keyword == "DEVICEHIGH";
  const bool program = keyword == "INSTALL" || keyword == "INSTALLHIGH" || keyword == "SHELL";
  if (!device && !program) return "";
  std::string rest = value;
  bool equalsSeen = false;
  for (;;) {
    rest = Trimmed(rest);
    if (rest.empty()) return "";
    // The "=" after the switches, once.
    if (rest[0] == '=' && !equalsSeen) {
      equalsSeen = true;
      rest = rest.substr(1);
      continue;
    }
    size_t end = 0;
    if (keyword == "DEVICEHIGH" && rest[0] == '/') {
      end = 1;
    } else if (keyword == "DEVICEHIGH" && Upper(rest).rfind("SIZE=", 0) == 0) {
      end = 5;
    } else {
      return FirstWord(rest, "/");
    }
    while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '=') ++end;
    rest = rest.substr(end);
  }
}

}  // namespace

namespace {

class ConfigSysChecker : public LineCheck {
 public:
  ConfigSysChecker(const std::string& bootDrive, const FileLookup& lookup) : lookup_(lookup) {
    if (!bootDrive.empty()) place_.drive = Upper(bootDrive.substr(0, 1))[0];
  }

  void Line(int number, std::string_view line) override {
    const std::string text = Trimmed(line);
    // The keyword: letters, a "?" (DOS 6 asks before it runs the line), then "=" or blanks.
    size_t i = 0;
    while (i < text.size() && IsLetter(text[i])) ++i;
    const std::string keyword = Upper(text.substr(0, i));
    if (keyword.empty() || keyword == "REM") return;
    if (i < text.size() && text[i] == '?') ++i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
    } else if (i == keyword.size()) {
      return;  // a keyword run on into something else: not a directive
    }
    const std::string file = LoadedFile(keyword, text.substr(i));
    if (file.empty() || file.find('%') != std::string::npos) return;
    const std::optional<std::string> full = place_.FullPath(file);
    if (!full) return;
    if (LookFor(lookup_, {*full}) == Found::kNo) {
      missing.push_back({number, text, *full + " not found"});
    }
  }

 private:
  const FileLookup& lookup_;
  Place place_;
};

}  // namespace

std::unique_ptr<LineCheck> ConfigSysCheck(const std::string& bootDrive, const FileLookup& lookup) {
  return std::make_unique<ConfigSysChecker>(bootDrive, lookup);
}

std::vector<MissingFile> CheckConfigSys(const std::vector<std::string>& lines,
                                        const std::string& bootDrive, const FileLookup& lookup) {
  ConfigSysChecker checker(bootDrive, lookup);
  for (size_t n = 0; n < lines.size(); ++n) checker.Line(static_cast<int>(n + 1), lines[n]);
  return std::move(checker.missing);
}

namespace {

// ---- AUTOEXEC.BAT

// The commands of the command processor itself: nothing to look for on a disk.
constexpr std::string_view kInternalCommands[] = {
    "BREAK",  "CALL",     "CD",       "CHCP",   "CHDIR",  "CLS",    "COPY", "CTTY",
    "DATE",   "DEL",      "DIR",      "ECHO",   "ERASE",  "EXIT",   "FOR",  "GOTO",
    "IF",     "LH",       "LOADHIGH", "LOCK",   "MD",     "MKDIR",  "PATH", "PAUSE",
    "PROMPT", "RD",       "REM",      "REN",    "RENAME", "RMDIR",  "SET",  "SHIFT",
    "TIME",   "TRUENAME", "TYPE",     "UNLOCK", "VER",    "VERIFY", "VOL"};

// The internal command a line's first word is, also where the word runs on into its argument
// as DOS allows ("CD\GAMES", "ECHO.", "CD.."); "" when it is none. Every line of a long file
// asks, so the names are compared in place.
std::string InternalCommand(const std::string& word) {
  const std::string upper = Upper(word);
  const std::string_view runOn = "\\.[\"";
  for (const std::string_view name : kInternalCommands) {
    if (upper.empty() || upper[0] != name[0]) continue;
    if (upper.size() < name.size() || upper.compare(0, name.size(), name) != 0) continue;
    if (upper.size() == name.size() || runOn.find(upper[name.size()]) != std::string_view::npos) {
      return std::string(name);
    }
  }
  return "";
}

class BatchChecker : public LineCheck {
 public:
  BatchChecker(const std::string& bootDrive, const FileLookup& lookup) : lookup_(lookup) {
    if (!bootDrive.empty()) place_.drive = Upper(bootDrive.substr(0, 1))[0];
  }

  void Line(int number, std::string_view line) override {
    const std::string text = Trimmed(line);
    // Most lines name no variable: they are their own expansion, and are not copied.
    const bool variables = text.find('%') != std::string::npos;
    const std::string expandedText = variables ? Expanded(text) : std::string();
    const std::string& expanded = variables ? expandedText : text;
    size_t start = 0;
    // Each command of a pipe starts a program of its own.
    for (;;) {
      const size_t bar = expanded.find('|', start);
      const std::string_view command = std::string_view(expanded).substr(
          start, bar == std::string::npos ? std::string::npos : bar - start);
      if (!Command(number, text, command)) break;
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }

 private:
  // The line with its variables replaced by their values: %% is %, a variable the file has set
  // is its value, PATH the PATH it has set, any other (%1, %CONFIG%) unknown.
  std::string Expanded(const std::string& text) const {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') {
        out += text[i];
        continue;
      }
      if (i + 1 < text.size() && text[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
        out += kUnknown;
        ++i;
        continue;
      }
      const size_t close = text.find('%', i + 1);
      if (close == std::string::npos) {
        out += kUnknown;
        break;
      }
      const auto value = variables_.find(Upper(text.substr(i + 1, close - i - 1)));
      out += value == variables_.end() ? std::string(1, kUnknown) : value->second;
      i = close;
    }
    return out;
  }

  // One command of a line; false when the rest of the line is not to be looked at (IF, FOR).
  bool Command(int number, const std::string& text, std::string_view command) {
    std::string rest = Trimmed(command);
    while (!rest.empty() && rest[0] == '@') rest = Trimmed(rest.substr(1));
    if (rest.empty() || rest[0] == ':') return false;  // a label, or a "::" remark
    const std::string word = FirstWord(rest, "/,;=+<>");
    if (word.size() == 2 && IsLetter(word[0]) && word[1] == ':') {
      place_.drive = Upper(word)[0];
      return true;
    }
    const std::string internal = InternalCommand(word);
    if (internal.empty()) {
      Program(number, text, word);
      return true;
    }
    const std::string argument = rest.substr(internal.size());
    if (internal == "REM" || internal == "IF" || internal == "FOR") return false;
    if (internal == "CD" || internal == "CHDIR") ChangeDirectory(Trimmed(argument));
    if (internal == "PATH") SetPath(argument);
    if (internal == "SET") SetVariable(argument);
    if (internal == "LH" || internal == "LOADHIGH" || internal == "CALL") {
      // The program after LOADHIGH's switches (/L:1,4096 /S), or after CALL.
      std::string after = Trimmed(argument);
      for (;;) {
        const std::string next = FirstWord(after, "");
        if (next.empty() || next[0] != '/' || internal == "CALL") break;
        after = Trimmed(after.substr(next.size()));
      }
      const std::string program = FirstWord(after, "/,;=+<>");
      if (!program.empty()) Program(number, text, program);
    }
    return true;
  }

  void ChangeDirectory(const std::string& argument) {
    const std::string target = FirstWord(argument, "");
    if (target.empty()) return;  // CD alone shows the directory
    char letter = place_.drive;
    std::string path = target;
    if (target.size() >= 2 && IsLetter(target[0]) && target[1] == ':') {
      letter = Upper(target.substr(0, 1))[0];
      path = target.substr(2);
      if (path.empty()) return;  // CD D: shows D:'s directory
    }
    Place there = place_;
    there.drive = letter;
    place_.directories[letter] = Known(path) ? there.FullPath(path) : std::nullopt;
  }

  void SetPath(const std::string& argument) {
    std::string value = Trimmed(argument);
    if (!value.empty() && value[0] == '=') value = Trimmed(value.substr(1));
    if (value.empty()) return;  // PATH alone shows the PATH
    if (value == ";") value.clear();
    Assign("PATH", value);
  }

  void SetVariable(const std::string& argument) {
    const std::string assignment = Trimmed(argument);
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) return;  // SET alone, or no assignment
    Assign(Upper(Trimmed(assignment.substr(0, equals))), assignment.substr(equals + 1));
  }

  void Assign(const std::string& name, const std::string& value) {
    if (value.empty()) {
      variables_.erase(name);
    } else {
      variables_[name] = value;
    }
    if (name != "PATH") return;
    path_.clear();
    size_t start = 0;
    while (start <= value.size()) {
      size_t semicolon = value.find(';', start);
      if (semicolon == std::string::npos) semicolon = value.size();
      const std::string entry = Trimmed(value.substr(start, semicolon - start));
      if (!entry.empty()) path_.push_back(entry);
      start = semicolon + 1;
    }
  }

  void Program(int number, const std::string& text, const std::string& name) {
    if (name.empty() || !Known(name)) return;
    if (ProgramCandidates(name).empty()) return;  // DOS starts no such file
    if (name.find_first_of("\\/:") != std::string::npos) {
      // A path: looked for there alone.
      const std::optional<std::string> full = place_.FullPath(name);
      if (!full) return;
      if (LookFor(lookup_, ProgramCandidates(*full)) == Found::kNo) {
        missing.push_back({number, text, *full + " not found"});
      }
      return;
    }
    // A bare name: the current directory, then the PATH in its order.
    bool cannotTell = false;
    std::vector<std::optional<std::string>> directories = {place_.DirectoryOf(place_.drive)};
    for (const std::string& entry : path_) {
      directories.push_back(Known(entry) ? place_.FullPath(entry) : std::nullopt);
    }
    for (const std::optional<std::string>& directory : directories) {
      if (!directory) {
        cannotTell = true;
        continue;
      }
      const Found found = LookFor(lookup_, ProgramCandidates(Joined(*directory, name)));
      if (found == Found::kYes) return;
      cannotTell = cannotTell || found == Found::kCannotTell;
    }
    if (cannotTell) return;
    std::string where = *directories[0];
    if (path_.empty()) {
      where += " (no PATH set)";
    } else {
      where += " or along PATH ";
      for (size_t i = 0; i < path_.size(); ++i) where += (i == 0 ? "" : ";") + path_[i];
    }
    missing.push_back({number, text, Upper(name) + " not found in " + where});
  }

  const FileLookup& lookup_;
  Place place_;
  std::vector<std::string> path_;
  std::map<std::string, std::string> variables_;
};

}  // namespace

std::unique_ptr<LineCheck> AutoexecBatCheck(const std::string& bootDrive,
                                            const FileLookup& lookup) {
  return std::make_unique<BatchChecker>(bootDrive, lookup);
}

std::vector<MissingFile> CheckAutoexecBat(const std::vector<std::string>& lines,
                                          const std::string& bootDrive, const FileLookup& lookup) {
  BatchChecker checker(bootDrive, lookup);
  for (size_t n = 0; n < lines.size(); ++n) checker.Line(static_cast<int>(n + 1), lines[n]);
  return std::move(checker.missing);
}

}  // namespace bv
