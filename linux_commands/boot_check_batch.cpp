// The check of an AUTOEXEC.BAT: each program a line starts, looked for by its path or along the
// PATH the file has set by then.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "linux_commands/boot_check.h"
#include "linux_commands/boot_check_paths.h"

namespace bv {

namespace boot_check {
namespace {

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

std::string LastComponent(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ExtensionOf(const std::string& path) {
  const std::string last = LastComponent(path);
  const size_t point = last.rfind('.');
  return point == std::string::npos ? "" : Upper(last.substr(point + 1));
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

// What an internal command of the command processor does to the check: nothing to look for on
// a disk, but some end the line's reading, move the current directory, set the PATH or a
// variable, or start a program of their own.
enum class Internal { kNone, kOther, kEndsLine, kChangeDirectory, kPath, kSet, kLoadHigh, kCall };

struct InternalCommand {
  std::string_view name;
  Internal does = Internal::kOther;
};

constexpr InternalCommand kInternalCommands[] = {
    {"BREAK"},
    {"CALL", Internal::kCall},
    {"CD", Internal::kChangeDirectory},
    {"CHCP"},
    {"CHDIR", Internal::kChangeDirectory},
    {"CLS"},
    {"COPY"},
    {"CTTY"},
    {"DATE"},
    {"DEL"},
    {"DIR"},
    {"ECHO"},
    {"ERASE"},
    {"EXIT"},
    {"FOR", Internal::kEndsLine},
    {"GOTO"},
    {"IF", Internal::kEndsLine},
    {"LH", Internal::kLoadHigh},
    {"LOADHIGH", Internal::kLoadHigh},
    {"LOCK"},
    {"MD"},
    {"MKDIR"},
    {"PATH", Internal::kPath},
    {"PAUSE"},
    {"PROMPT"},
    {"RD"},
    {"REM", Internal::kEndsLine},
    {"REN"},
    {"RENAME"},
    {"RMDIR"},
    {"SET", Internal::kSet},
    {"SHIFT"},
    {"TIME"},
    {"TRUENAME"},
    {"TYPE"},
    {"UNLOCK"},
    {"VER"},
    {"VERIFY"},
    {"VOL"},
};

static_assert(std::is_sorted(std::begin(kInternalCommands), std::end(kInternalCommands),
                             [](const InternalCommand& a, const InternalCommand& b) {
                               return a.name < b.name;
                             }));

// The names of kInternalCommands that begin with each letter.
struct CommandRange {
  uint8_t begin = 0;
  uint8_t end = 0;
};
constexpr std::array<CommandRange, 26> kCommandsByLetter = [] {
  std::array<CommandRange, 26> ranges{};
  for (size_t n = std::size(kInternalCommands); n-- > 0;) {
    CommandRange& range = ranges[kInternalCommands[n].name[0] - 'A'];
    if (range.end == 0) range.end = static_cast<uint8_t>(n + 1);
    range.begin = static_cast<uint8_t>(n);
  }
  return ranges;
}();

// A character an internal command's name may run on into as DOS allows ("CD\GAMES", "ECHO.",
// "CD..").
bool RunsOn(char c) { return c == '\\' || c == '.' || c == '[' || c == '"'; }

// The internal command a line's first word is, also where the word runs on into its argument
// as DOS allows ("CD\GAMES", "ECHO.", "CD.."); kNone's when it is none. Every line of a long
// file asks, so only the names of its first letter are compared, in place.
InternalCommand InternalCommandOf(std::string_view word) {
  if (word.empty()) return {{}, Internal::kNone};
  const char first = UpperOf(word[0]);
  if (first < 'A' || first > 'Z') return {{}, Internal::kNone};
  const CommandRange range = kCommandsByLetter[first - 'A'];
  for (size_t n = range.begin; n < range.end; ++n) {
    const std::string_view name = kInternalCommands[n].name;
    if (word.size() < name.size()) continue;
    size_t i = 1;
    while (i < name.size() && UpperOf(word[i]) == name[i]) ++i;
    if (i < name.size()) continue;
    if (word.size() == name.size() || RunsOn(word[name.size()])) return kInternalCommands[n];
  }
  return {{}, Internal::kNone};
}

// A command past the blanks and @ signs before its name.
std::string_view PastLead(std::string_view command) {
  size_t i = 0;
  while (i < command.size() && (IsBlank(command[i]) || command[i] == '@')) ++i;
  return command.substr(i);
}

// The internal commands that end a line's reading: REM, IF and FOR, and no other name of the
// table begins with one of them, so that a word that begins with one is that command or none.
constexpr std::string_view kLineEnders[] = {"REM", "IF", "FOR"};
constexpr bool EndersAreThoseOfTheTable() {
  for (const InternalCommand& command : kInternalCommands) {
    bool ender = false, longer = false;
    for (const std::string_view name : kLineEnders) {
      ender = ender || command.name == name;
      longer = longer || (command.name != name && command.name.substr(0, name.size()) == name);
    }
    if (ender != (command.does == Internal::kEndsLine) || longer) return false;
  }
  return true;
}
static_assert(EndersAreThoseOfTheTable());

// Whether the first command of a line ends the reading of the line whatever follows it (a
// remark, a label, IF or FOR) where the line's variables and pipes cannot change that: what
// tells the command, its name and the character after it, is no variable and no pipe. The line
// as it was read will do, its blanks at the ends left on. Most lines of a long batch file are
// remarks, passed over so from their first letters: what InternalCommandOf answers for them,
// without its look through the names.
bool EndsAtFirstCommand(std::string_view line) {
  const std::string_view rest = PastLead(line);
  if (rest.empty() || rest[0] == ':') return true;
  const char first = UpperOf(rest[0]);
  const std::string_view name = first == 'R'   ? kLineEnders[0]
                                : first == 'I' ? kLineEnders[1]
                                               : kLineEnders[2];
  if (rest.size() < name.size() || first != name[0]) return false;
  for (size_t i = 1; i < name.size(); ++i) {
    if (UpperOf(rest[i]) != name[i]) return false;
  }
  // The name is the command when the word ends after it (the line's end, a blank, a character
  // that ends a name, or a pipe, which ends the command) or runs on as DOS allows.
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
    const InternalCommand internal = InternalCommandOf(word);
    const std::string_view argument = rest.substr(internal.name.size());
    switch (internal.does) {
      case Internal::kNone:
        Program(number, text, std::string(word));
        return true;
      case Internal::kOther:
        return true;
      case Internal::kEndsLine:
        return false;
      case Internal::kChangeDirectory:
        ChangeDirectory(Trimmed(argument));
        return true;
      case Internal::kPath:
        SetPath(argument);
        return true;
      case Internal::kSet:
        SetVariable(argument);
        return true;
      case Internal::kLoadHigh:
      case Internal::kCall:
        break;
    }
    // The program after LOADHIGH's switches (/L:1,4096 /S), or after CALL.
    std::string_view after = Trimmed(argument);
    while (internal.does == Internal::kLoadHigh) {
      const std::string_view next = FirstWord(after, "");
      if (next.empty() || next[0] != '/') break;
      after = Trimmed(after.substr(next.size()));
    }
    const std::string_view program = CommandName(after);
    if (!program.empty()) Program(number, text, std::string(program));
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
}  // namespace boot_check

std::unique_ptr<LineCheck> AutoexecBatCheck(const std::string& bootDrive,
                                            const FileLookup& lookup) {
  return std::make_unique<boot_check::BatchChecker>(bootDrive, lookup);
}

std::vector<MissingFile> CheckAutoexecBat(const std::vector<std::string>& lines,
                                          const std::string& bootDrive, const FileLookup& lookup) {
  boot_check::BatchChecker checker(bootDrive, lookup);
  for (size_t n = 0; n < lines.size(); ++n) checker.Line(static_cast<int>(n + 1), lines[n]);
  return std::move(checker.missing);
}

}  // namespace bv
