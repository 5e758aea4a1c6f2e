// Whether a configuration can boot as far as files go: every file its CONFIG.SYS loads and
// every program its AUTOEXEC.BAT starts, looked up as DOS would look for it at boot.
//
// CONFIG.SYS: DEVICE=, DEVICEHIGH= (its /L:, /S and SIZE= switches passed over), INSTALL=,
// INSTALLHIGH= and SHELL= name one file each, exactly (DOS adds no extension); a name without a
// drive or a leading backslash is in the boot drive's root, where DOS stands while it reads the
// file. Lines of every [menu] block count alike.
//
// AUTOEXEC.BAT: each command of a line (a pipe holds several) that is not internal to the
// command processor is a program, found by its path or, for a bare name, in the current
// directory and then along the PATH that the file has set by then. A name without an
// extension is looked for as .COM, .EXE and .BAT in that order in each directory. LH, LOADHIGH
// and CALL are looked through to the program they start; CD, the drive changes, PATH and SET
// are followed, so later lines are judged where DOS would run them.
//
// What cannot be judged is passed over, never reported: a variable whose value the file does
// not give (%1, %CONFIG%), a drive the machine has not mapped, a name with an extension that
// DOS would not start.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bv {

// Looks a full DOS path up: true when the file exists, false when it does not, nullopt when
// that cannot be told (its drive is not mapped).
using FileLookup = std::function<std::optional<bool>(const std::string& dosPath)>;

struct MissingFile {
  int line = 0;      // 1 for the file's first line
  std::string text;  // the line as the file holds it, blanks at its ends left out
  // What was not found, as the report line ends: "C:\DOS\EMM386.EXE not found",
  // "MOUSE not found in C:\ or along PATH C:\DOS".
  std::string missing;
};

// A check fed the file's lines one at a time, in order, so that a file of any length is judged
// without holding it: what it keeps is the state DOS would have at the line (the drives'
// directories, PATH and the variables set) and what it found missing.
class LineCheck {
 public:
  virtual ~LineCheck() = default;
  // `number` is 1 for the file's first line.
  virtual void Line(int number, std::string_view line) = 0;
  std::vector<MissingFile> missing;
};

// A lookup that asks the one it is given once for a path and then answers from what it kept:
// the check changes no file, and a long file names the same few programs line after line (each
// look on a disk walks the directories of the path). At most kLimit answers are kept at once,
// so a file of ever new names is judged in the same memory.
class KeptLookups {
 public:
  static constexpr size_t kLimit = 4096;

  explicit KeptLookups(FileLookup lookup) : lookup_(std::move(lookup)) {}
  std::optional<bool> operator()(const std::string& dosPath);
  size_t Kept() const { return answers_.size(); }

 private:
  FileLookup lookup_;
  std::unordered_map<std::string, std::optional<bool>> answers_;
};

// bootDrive is a root such as "C:\". The lookup must outlive the check.
std::unique_ptr<LineCheck> ConfigSysCheck(const std::string& bootDrive, const FileLookup& lookup);
std::unique_ptr<LineCheck> AutoexecBatCheck(const std::string& bootDrive, const FileLookup& lookup);

// The checks of a whole file held as lines.
std::vector<MissingFile> CheckConfigSys(const std::vector<std::string>& lines,
                                        const std::string& bootDrive, const FileLookup& lookup);
std::vector<MissingFile> CheckAutoexecBat(const std::vector<std::string>& lines,
                                          const std::string& bootDrive, const FileLookup& lookup);

}  // namespace bv
