// The Linux entry of both programs: what is answered or refused before the DOS machine
// starts. "--help" and "--version" are answered on standard output (exit status 0); a drive
// map, a start directory or start PATH that cannot be used is refused with one line on
// standard error and exit status 64, the usual status of a usage error, which no run-time
// error number uses. Every other argument is left for the program's own command line.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bv {

class DosDisk;

// The two programs of this system by their Linux command names.
enum class LinuxCommand { kTav, kInstall };

inline constexpr int kUnusableSettingStatus = 64;

const char* CommandName(LinuxCommand command);  // "tav", "tav-install"
std::string UsageText(LinuxCommand command);    // the --help text
std::string VersionLine(LinuxCommand command);  // "tav (Bootvane v2.62)"

// The exit status when the entry has answered the arguments or refused the settings (what it
// writes goes to `out` and `err`); nullopt when the DOS machine is to start. `drives` is the
// BOOTVANE_DRIVES setting (nullptr when unset).
std::optional<int> AnswerBeforeStart(LinuxCommand command, int argc, char** argv,
                                     const char* drives, std::FILE* out, std::FILE* err);

// BOOTVANE_CWD and BOOTVANE_PATH (nullptr when unset; see host/disk/start_settings.h), checked
// against the drives of `disk` once it is made: nullopt when the machine is to start, with the
// disk's current directory set and the DOS directories that go before PATH in `pathFirst`;
// else exit status 64 after one line on `err`, which starts with `name` (the command name).
std::optional<int> EnterStartSettings(const char* name, DosDisk& disk, const char* cwd,
                                      const char* path, std::vector<std::string>* pathFirst,
                                      std::FILE* err);

}  // namespace bv
