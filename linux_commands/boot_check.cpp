#include "linux_commands/boot_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string_view>

namespace bv {

namespace {

// Where a variable's value is not known, its expansion holds this byte; a name that holds it
// cannot be judged. (A NUL never stands in a DOS path either.)
constexpr char kUnknown = '\0';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks at its ends; a view of it, as every line of a long file asks.
std::string_view Trimmed(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && (IsBlank(text[end - 1]) || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}

constexpr char UpperOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperOf(c);
  return out;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool Known(std::string_view text) { return text.find(kUnknown) == std::string_view::npos; }

// The first word of a text, up to a blank or a character that ends a command's name.
std::string_view FirstWord(std::string_view text, std::string_view ends) {
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end]) &&
         ends.find(text[end]) == std::string_view::npos) {
    ++end;
  }
  return text.substr(0, end);
}

// A character that ends the name a batch line's command starts with: a blank or /,;=+<>.
// Every line asks, so the characters are compared in place.
bool EndsName(char c) {
  return IsBlank(c) || c == '/' || c == ',' || c == ';' || c == '=' || c == '+' || c == '<' ||
         c == '>';
}

// The name a batch line's command starts with.
std::string_view CommandName(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && !EndsName(text[end])) ++end;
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
std::string LoadedFile(std::string_view keyword, std::string_view value) {
  const bool device = keyword == "DEVICE" || keyword == "DEVICEHIGH";
  const bool program = keyword == "INSTALL" || keyword == "INSTALLHIGH" || keyword == "SHELL";
  if (!device && !program) return "";
  std::string_view rest = value;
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
    } else if (keyword == "DEVICEHIGH" && Upper(rest.substr(0, 5)) == "SIZE=") {
      end = 5;
    } else {
      return std::string(FirstWord(rest, "/"));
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
    const std::string_view text = Trimmed(line);
    // The keyword: letters, a "?" (DOS 6 asks before it runs the line), then "=" or blanks.
    size_t i = 0;
    while (i < text.size() && IsLetter(text[i])) ++i;
    // No keyword that loads a file is longer than INSTALLHIGH: a longer word is not upper-cased.
    if (i == 0 || i > 11) return;
    char upper[11];
    for (size_t k = 0; k < i; ++k) upper[k] = UpperOf(text[k]);
    const std::string_view keyword(upper, i);
    if (keyword == "REM") return;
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
      missing.push_back({number, std::string(text), *full + " not found"});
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

static_assert(std::is_sorted(std::begin(kInternalCommands), std::end(kInternalCommands)));
static_assert(std::all_of(std::begin(kInternalCommands), std::end(kInternalCommands),
                          [](std::string_view name) { return name.size() <= 8; }));

// The names of kInternalCommands that begin with each letter.
struct CommandRange {
  uint8_t begin = 0;
  uint8_t end = 0;
};
constexpr std::array<CommandRange, 26> kCommandsByLetter = [] {
  std::array<CommandRange, 26> ranges{};
  for (size_t n = std::size(kInternalCommands); n-- > 0;) {
    CommandRange& range = ranges[kInternalCommands[n][0] - 'A'];
    if (range.end == 0) range.end = static_cast<uint8_t>(n + 1);
    range.begin = static_cast<uint8_t>(n);
  }
  return ranges;
}();

// A character an internal command's name may run on into as DOS allows ("CD\GAMES", "ECHO.",
// "CD..").
bool RunsOn(char c) { return c == '\\' || c == '.' || c == '[' || c == '"'; }

// The first eight characters of a word in capitals, one a byte from the lowest: the name of an
// internal command is compared with a word's start in one step.
constexpr uint64_t PackedCapitals(std::string_view text) {
  uint64_t packed = 0;
  for (size_t i = 0; i < text.size() && i < 8; ++i) {
    packed |= uint64_t{static_cast<uint8_t>(UpperOf(text[i]))} << (8 * i);
  }
  return packed;
}

// The bytes of a packed word that hold its first `length` characters.
constexpr uint64_t PrefixMask(size_t length) {
  return length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
}

constexpr auto kPackedCommands = [] {
  std::array<uint64_t, std::size(kInternalCommands)> packed{};
  for (size_t n = 0; n < packed.size(); ++n) {
    packed[n] = PackedCapitals(kInternalCommands[n]);
  }
  return packed;
}();

// The internal command a line's first word is, also where the word runs on into its argument
// as DOS allows ("CD\GAMES", "ECHO.", "CD.."); "" when it is none. Every line of a long file
// asks, so only the names of its first letter are compared, in place.
std::string_view InternalCommand(std::string_view word) {
  if (word.empty()) return {};
  const char first = UpperOf(word[0]);
  if (first < 'A' || first > 'Z') return {};
  const CommandRange range = kCommandsByLetter[first - 'A'];
  const uint64_t packed = PackedCapitals(word);
  for (size_t n = range.begin; n < range.end; ++n) {
    const size_t length = kInternalCommands[n].size();
    if (word.size() < length || (packed & PrefixMask(length)) != kPackedCommands[n]) continue;
    if (word.size() == length) return kInternalCommands[n];
    if (RunsOn(word[length])) return kInternalCommands[n];
  }
  return {};
}

// A command past the blanks and @ signs before its name.
std::string_view PastLead(std::string_view command) {
  size_t i = 0;
  while (i < command.size() && (IsBlank(command[i]) || command[i] == '@')) ++i;
  return command.substr(i);
}

// Whether the first command of a line ends the reading of the line whatever follows it (a
// remark, a label, IF or FOR: what Command answers false for) where the line's variables and
// pipes cannot change that: the command's name and the character after it are no variable.
// The line as it was read will do, its blanks at the ends left on. Most lines of a long batch
// file are remarks, and are passed over so without a look at the rest of them.
bool EndsAtFirstCommand(std::string_view line) {
  const std::string_view rest = PastLead(line);
  if (rest.empty() || rest[0] == ':') return true;
  // No other internal command starts with these names' first letters.
  const char first = UpperOf(rest[0]);
  const std::string_view name = first == 'R' ? "REM" : first == 'I' ? "IF" : "FOR";
  if (rest.size() < name.size() || first != name[0]) return false;
  for (size_t i = 1; i < name.size(); ++i) {
    if (UpperOf(rest[i]) != name[i]) return false;
  }
  // The name is the command when the word ends after it (the line's end, a pipe, a blank or a
  // character that ends a name) or runs on as DOS allows (InternalCommand).
  if (rest.size() == name.size()) return true;
  const char next = rest[name.size()];
  return next == '|' || EndsName(next) || RunsOn(next);
}

class BatchChecker : public LineCheck {
 public:
  BatchChecker(const std::string& bootDrive, const FileLookup& lookup) : lookup_(lookup) {
    if (!bootDrive.empty()) place_.drive = Upper(bootDrive.substr(0, 1))[0];
  }

  void Line(int number, std::string_view line) override {
    // The line is looked at where the file's reader holds it, and a line copied is copied only
    // to be reported.
    if (!EndsAtFirstCommand(line)) Commands(number, Trimmed(line));
  }

 private:
  // The commands of a line, in order, until one ends the line's reading. Kept out of Line, so
  // that a line passed over costs no more than the look that passed it.
  [[gnu::noinline]] void Commands(int number, std::string_view text) {
    // Most lines name no variable: they are their own expansion.
    const bool variables = text.find('%') != std::string_view::npos;
    const std::string expandedText = variables ? Expanded(text) : std::string();
    const std::string_view expanded = variables ? std::string_view(expandedText) : text;
    size_t start = 0;
    // Each command of a pipe starts a program of its own.
    for (;;) {
      const size_t bar = expanded.find('|', start);
      const std::string_view command = expanded.substr(
          start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
      if (!Command(number, text, command)) break;
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
  }

  // The line with its variables replaced by their values: %% is %, a variable the file has set
  // is its value, PATH the PATH it has set, any other (%1, %CONFIG%) unknown.
  std::string Expanded(std::string_view text) const {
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
  bool Command(int number, std::string_view text, std::string_view command) {
    const std::string_view rest = Trimmed(PastLead(command));
    if (rest.empty() || rest[0] == ':') return false;  // a label, or a "::" remark
    const std::string_view word = CommandName(rest);
    if (word.size() == 2 && IsLetter(word[0]) && word[1] == ':') {
      place_.drive = UpperOf(word[0]);
      return true;
    }
    const std::string_view internal = InternalCommand(word);
    if (internal.empty()) {
      Program(number, text, std::string(word));
      return true;
    }
    const std::string_view argument = rest.substr(internal.size());
    if (internal == "REM" || internal == "IF" || internal == "FOR") return false;
    if (internal == "CD" || internal == "CHDIR") ChangeDirectory(Trimmed(argument));
    if (internal == "PATH") SetPath(argument);
    if (internal == "SET") SetVariable(argument);
    if (internal == "LH" || internal == "LOADHIGH" || internal == "CALL") {
      // The program after LOADHIGH's switches (/L:1,4096 /S), or after CALL.
      std::string_view after = Trimmed(argument);
      for (;;) {
        const std::string_view next = FirstWord(after, "");
        if (next.empty() || next[0] != '/' || internal == "CALL") break;
        after = Trimmed(after.substr(next.size()));
      }
      const std::string_view program = CommandName(after);
      if (!program.empty()) Program(number, text, std::string(program));
    }
    return true;
  }

  void ChangeDirectory(std::string_view argument) {
    const std::string target(FirstWord(argument, ""));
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

  void SetPath(std::string_view argument) {
    std::string value(Trimmed(argument));
    if (!value.empty() && value[0] == '=') value = Trimmed(value.substr(1));
    if (value.empty()) return;  // PATH alone shows the PATH
    if (value == ";") value.clear();
    Assign("PATH", value);
  }

  void SetVariable(std::string_view argument) {
    const std::string_view assignment = Trimmed(argument);
    const size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) return;  // SET alone, or no assignment
    Assign(Upper(Trimmed(assignment.substr(0, equals))),
           std::string(assignment.substr(equals + 1)));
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
      const std::string entry(Trimmed(std::string_view(value).substr(start, semicolon - start)));
      if (!entry.empty()) path_.push_back(entry);
      start = semicolon + 1;
    }
  }

  void Program(int number, std::string_view text, const std::string& name) {
    if (name.empty() || !Known(name)) return;
    if (ProgramCandidates(name).empty()) return;  // DOS starts no such file
    if (name.find_first_of("\\/:") != std::string::npos) {
      // A path: looked for there alone.
      const std::optional<std::string> full = place_.FullPath(name);
      if (!full) return;
      if (LookFor(lookup_, ProgramCandidates(*full)) == Found::kNo) {
        missing.push_back({number, std::string(text), *full + " not found"});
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
    missing.push_back({number, std::string(text), Upper(name) + " not found in " + where});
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
