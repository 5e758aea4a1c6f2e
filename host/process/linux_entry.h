// The Linux entry of both programs: what is answered or refused before the DOS machine
// starts. "--help" and "--version" are answered on standard output (exit status 0); a drive
// map, a start directory or start PATH that cannot be used is refused with one line on
// standard error and exit status 64, the usual status of a usage error, which no run-time
// error number uses. TAV's commands for scripts (--list, --diff, --check, --activate) are
// recognised here, their arguments checked, and handed to the program as an EntryCommand; they
// run on the DOS machine without a screen. Every other argument is left for the program's own
// command line.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "program/status_numbers.h"

namespace bv {

class DosDisk;

// The two programs of this system by their Linux command names.
enum class LinuxCommand { kTav, kInstall };

// A command of TAV's Linux entry, with its arguments as given.
enum class EntryCommandKind { kList, kDiff, kCheck, kActivate };
struct EntryCommand {
  EntryCommandKind kind = EntryCommandKind::kList;
  std::string name;      // the configuration's file name; "" for --list and a --diff without one
  bool json = false;     // --list --json
  bool restart = false;  // --activate NAME --restart: activates and restarts even when active
};

const char* CommandName(LinuxCommand command);  // "tav", "tav-install"
std::string UsageText(LinuxCommand command);    // the --help text
std::string VersionLine(LinuxCommand command);  // "tav (Bootvane v2.62)"

// The arguments with each "--" option of TAV given by a prefix of its name that no other
// option shares (getopt_long's rule: "--act" is --activate, "--list=" keeps its value) written
// out in full; a prefix that several options share would be named in *problem (today no two of
// them share a first letter).
std::vector<std::string> FullOptionWords(int argc, char** argv, std::string* problem);

// The exit status when the entry has answered the arguments or refused the settings (what it
// writes goes to `out` and `err`); nullopt when the DOS machine is to start. `drives` is the
// BOOTVANE_DRIVES setting (nullptr when unset). For TAV, arguments that name one of its
// commands are checked and, when they are right, given in `entryCommand` (which stays empty
// for an ordinary start); wrong ones are refused with one line and status 64.
std::optional<int> AnswerBeforeStart(LinuxCommand command, int argc, char** argv,
                                     const char* drives, std::FILE* out, std::FILE* err,
                                     std::optional<EntryCommand>* entryCommand = nullptr);

// The command that TAV's arguments name: nullopt when they name none (they are then the
// command tail); a wrong use (a missing or extra NAME, --json without --list, two commands)
// sets `problem` to the line that refuses it.
// Options are "--name value" or "--name=value" (--check=WORK), as getopt_long reads them.
std::optional<EntryCommand> ParseEntryCommand(int argc, char** argv, std::string* problem);

// The refusal of TAV's arguments that begin with "--" and name no command (a mistyped
// "--lsit", "--json" alone): the line for status 64; "" when they do not begin with "--" (they
// are then the DOS program's command tail, its own texts and status 0).
std::string UnknownOptionProblem(int argc, char** argv);

// The arguments as the programs read them: UTF-8 turned into CP437, text that is not UTF-8
// taken as raw CP437 bytes (LinuxTextToCp437). nullopt when every argument has a CP437 form,
// with them all in `arguments` (the program's own name, argv[0], as it is); else exit status 64
// after one line on `err`, which starts with `name`:
//     tav: argument "/ŁÓDŹ": "Ł" has no DOS character (code page 437)
std::optional<int> ArgumentsInCp437(const char* name, int argc, char** argv,
                                    std::vector<std::string>* arguments, std::FILE* err);

// BOOTVANE_CWD and BOOTVANE_PATH (nullptr when unset; see host/disk/start_settings.h), checked
// against the drives of `disk` once it is made, read as the arguments are (UTF-8 into CP437,
// a value with a character CP437 lacks refused): nullopt when the machine is to start, with the
// disk's current directory set and the DOS directories that go before PATH in `pathFirst`;
// else exit status 64 after one line on `err`, which starts with `name` (the command name).
std::optional<int> EnterStartSettings(const char* name, DosDisk& disk, const char* cwd,
                                      const char* path, std::vector<std::string>* pathFirst,
                                      std::FILE* err);

}  // namespace bv
