// The check of a CONFIG.SYS: each directive that loads a file, looked for by its exact name.
#include <string>
#include <string_view>

#include "linux_commands/boot_check.h"
#include "linux_commands/boot_check_paths.h"

namespace bv {

namespace boot_check {
namespace {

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
}  // namespace boot_check

std::unique_ptr<LineCheck> ConfigSysCheck(const std::string& bootDrive, const FileLookup& lookup) {
  return std::make_unique<boot_check::ConfigSysChecker>(bootDrive, lookup);
}

std::vector<MissingFile> CheckConfigSys(const std::vector<std::string>& lines,
                                        const std::string& bootDrive, const FileLookup& lookup) {
  boot_check::ConfigSysChecker checker(bootDrive, lookup);
  for (size_t n = 0; n < lines.size(); ++n) checker.Line(static_cast<int>(n + 1), lines[n]);
  return std::move(checker.missing);
}

}  // namespace bv
