/*
 * Decides from the arguments and settings whether a program starts at all, and prints the help,
 * the version or a one-line refusal when it does not. AnswerBeforeStart needs no disk: for TAV it
 * writes shortened options out in full, then looks for --help and --version, then parses a script
 * command, and checks the drive map last. ArgumentsInCp437 and EnterStartSettings turn host text
 * into CP437; the latter needs an existing DosDisk. In these three, nullopt means go on and a
 * number is the exit status to end with. The parsing helpers report through a problem string
 * instead.
 */
#include "host/process/linux_entry.h"

#include <cstring>
#include <vector>

#include "host/codepage/cp437.h"
#include "host/disk/dos_disk.h"
#include "host/disk/drive_map_check.h"
#include "host/disk/start_settings.h"
#include "program/product.h"

namespace bv {

namespace {

// What both programs share: the DOS machine's settings, and where to read more.
const char* const kMachineText =
    "The DOS machine:\n"
    "  BOOTVANE_DRIVES   maps drive letters to host directories; entries split\n"
    "                    at ';', each a letter, '=' and an absolute directory:\n"
    "                      BOOTVANE_DRIVES='C=/home/ann/dos/c;D=/mnt/fat'\n"
    "                    Z: is the host's / (read-only) unless mapped. An\n"
    "                    unusable entry is refused (status 64).\n"
    "                    An entry naming a file is a FAT disk image (hd.img,\n"
    "                    hd.img@2 for partition 2); one another program holds\n"
    "                    is refused (status 75).\n"
    "                    A block device is read as an image is: a whole disk\n"
    "                    (/dev/sdb, /dev/sdb@2), a partition (/dev/sdb1), or\n"
    "                    the volume on whichever device holds it:\n"
    "                    UUID=1234-ABCD (its serial) or LABEL=NAME. A mounted\n"
    "                    device, or one held exclusively by another program,\n"
    "                    is refused (status 75); --list, --diff and --check\n"
    "                    read beside a running TAV on it.\n"
    "  BOOTVANE_CWD      the DOS current drive and directory at start, e.g.\n"
    "                    C:\\TAV (needed when it is inside a disk image);\n"
    "                    unset, those of the working directory\n"
    "  BOOTVANE_PATH     DOS directories put before the host's PATH in the DOS\n"
    "                    PATH, split at ';': BOOTVANE_PATH='C:\\TAV;C:\\DOS'.\n"
    "                    Both name existing directories from a drive's root,\n"
    "                    else they are refused (status 64).\n"
    "  BOOTVANE_RESTART  a program run with the argument 'warm' or 'cold' when\n"
    "                    TAV restarts the computer, e.g. to start the emulator\n"
    "                    again (share/bootvane/dosbox-restart starts DOSBox)\n"
    "  NO_COLOR          when set, the monochrome screen (so also on terminals\n"
    "                    with fewer than 8 colours)\n"
    "In a terminal both programs need at least 80 x 25 cells. Without one (no\n"
    "tty, or TERM unset) the screen is kept in memory, keys come from standard\n"
    "input (a line end is Enter, the end of input Esc), and the last screen is\n"
    "written as plain lines when the program ends.\n"
    "\n";

// The statuses both programs end with; TAV's commands add their own (kTavStatusText).
const char* const kStatusText =
    "Exit status:\n"
    "  0       an orderly end\n"
    "  80, 81  TAV restarted the computer, warm or cold (no BOOTVANE_RESTART)\n"
    "  64      an unusable setting (BOOTVANE_DRIVES, BOOTVANE_CWD, BOOTVANE_PATH),\n"
    "          terminal or parameter\n"
    "  75      the home directory, a drive or a disk image is in use by another\n"
    "          program (one line on standard error names it and its holder)\n";
// Has no heading of its own because UsageText puts it straight after kStatusText, for TAV alone;
// its lines need the same indent and status column to read as one list.
const char* const kTavStatusText =
    "  1       --diff: the files differ; --check: a file is missing\n"
    "  65      --diff, --check, --activate: no configuration of that name (or,\n"
    "          for --diff without NAME, no active configuration)\n"
    "  66      a command found no TAV.CFG along PATH or in the current directory\n"
    "  67      --activate: the root files differ from the active configuration\n"
    "          (start TAV to reconcile them); nothing was written\n"
    "  70      a command ran out of memory or failed inside\n"
    "  73      --activate: a drive, home or disk image that cannot be written,\n"
    "          or too little free space for the new root files; nothing written\n"
    "  74      a command's input/output error: one line with the DOS path\n"
    "  77      --activate: the password was refused\n";
// Closes the status list for both programs, so the blank line at its end sets the list apart from
// kMoreText.
const char* const kRuntimeStatusText =
    "  other   the screens' run-time error report \"Runtime error N at\n"
    "          SSSS:OOOO\"; N is the exit status, a DOS error number: 1 invalid\n"
    "          function (the file system lacks the operation), 2 file not found,\n"
    "          3 path not found, 4 too many open files, 5 access denied, 100 disk\n"
    "          read error, 101 disk write error (disk full), 103 file not open\n"
    "\n";

// Ends with a blank line because UsageText joins the parts with nothing between them. The help is
// written with fputs, so a percent sign in it would print as it stands.
const char* const kTavText =
    "Usage: tav [/NAME | -Tn]\n"
    "       tav --list [--json] | --diff [NAME] | --check NAME\n"
    "       tav --activate NAME [--restart]\n"
    "       tav --help | --version\n"
    "\n"
    "TAV keeps up to 20 named AUTOEXEC.BAT / CONFIG.SYS pairs of a DOS machine\n"
    "and switches the boot drive's root files between them. Without arguments\n"
    "it shows its full-screen manager. It works in its home directory (the DOS\n"
    "directory that holds TAV.CFG, where INSTALL put it): the last directory on\n"
    "PATH that holds TAV.CFG, else the one it is started in; when that holds\n"
    "none, the \\TAV directory of the first mapped drive that does (C:\\TAV).\n"
    "\n"
    "  /NAME   copy the configuration whose file name is NAME to the root files\n"
    "          and restart the computer, without the manager; its refusals end\n"
    "          with status 0, as DOS batch files expect\n"
    "  -Tn     count down n seconds (1 to 99, 15 without n): Enter starts the\n"
    "          manager; the space bar or the end of the count-down ends TAV\n"
    "\n"
    "Commands for scripts, in plain lines without a screen (NAME is a\n"
    "configuration's file name, as /NAME takes it):\n"
    "  --list [--json]  the configurations in slot order: slot, file name,\n"
    "                   password (yes/no), active (yes/no), both stored files\n"
    "                   with size, date and time, description; --json: one JSON\n"
    "                   array of objects with the same fields\n"
    "  --diff [NAME]    the root AUTOEXEC.BAT and CONFIG.SYS against the stored\n"
    "                   pair of NAME (of the active configuration without NAME),\n"
    "                   as a unified diff; status 1 when they differ\n"
    "  --check NAME     looks up every file NAME's CONFIG.SYS loads and every\n"
    "                   program its AUTOEXEC.BAT starts; one line for each one\n"
    "                   missing, status 1 when any is\n"
    "  --activate NAME  /NAME for scripts: copies NAME to the root files and\n"
    "                   restarts (80, 81); a password is read from standard\n"
    "                   input; a refusal is one line on standard error. NAME\n"
    "                   active and in the root already: \"NAME is already\n"
    "                   active\", status 0, no write, no restart (--restart:\n"
    "                   activate and restart all the same)\n"
    "\n";

const char* const kInstallText =
    "Usage: tav-install\n"
    "       tav-install --help | --version\n"
    "\n"
    "INSTALL installs TAV from the distribution set (the directory it is started\n"
    "in, which holds TAV.EX_ and the other files of the set; started elsewhere,\n"
    "the set installed with it) into a home directory on a DOS drive, and\n"
    "converts the data of earlier releases found there. Its screens ask for the\n"
    "destination.\n"
    "\n";

const char* const kMoreText =
    "More: the manual pages tav(1) and tav-install(1), and the README in\n"
    "share/doc/bootvane/ of the installation.\n";

// One line for a text that has no CP437 form: what it is, then the character.
std::string NoCp437Problem(const std::string& what, const std::string& value,
                           const Cp437Text& converted) {
  // Meant for a failed conversion, when converted.missing holds the character to name. The value
  // is quoted as the user gave it, not in a converted form.
  return what + " \"" + value + "\": \"" + converted.missing +
         "\" has no DOS character (code page 437)";
}

}  // namespace

// Tests for kTav alone, so a further LinuxCommand value would be called "tav-install" until it
// gets a branch here.
const char* CommandName(LinuxCommand command) {
  return command == LinuxCommand::kTav ? "tav" : "tav-install";
}

std::string UsageText(LinuxCommand command) {
  const bool tav = command == LinuxCommand::kTav;
  // The std::string around the first operand turns the whole chain into string concatenation; two
  // plain character pointers cannot be added.
  return std::string(tav ? kTavText : kInstallText) + kMachineText + kStatusText +
         (tav ? kTavStatusText : "") + kRuntimeStatusText + kMoreText;
}

// Works in two passes: the first finds the command word wherever it stands, the second judges the
// other arguments by that command, which is why "--json --list" is as good as "--list --json".
// After a wrong use the returned command still has a value, so a caller must look at *problem
// before running it. *problem is written only on a refusal and never cleared, so it has to be
// empty on entry.
std::optional<EntryCommand> ParseEntryCommand(int argc, char** argv, std::string* problem) {
  struct Word {
    const char* text;
    EntryCommandKind kind;
  };
  // Compared whole, so a shortened word such as "--che" matches nothing here; FullOptionWords has
  // to expand it first.
  static const Word kWords[] = {{"--list", EntryCommandKind::kList},
                                {"--diff", EntryCommandKind::kDiff},
                                {"--check", EntryCommandKind::kCheck},
                                {"--activate", EntryCommandKind::kActivate}};
  // An option is "--name" or "--name=value", as getopt_long reads them.
  const auto nameOf = [](const std::string& arg) { return arg.substr(0, arg.find('=')); };
  std::optional<EntryCommand> command;
  std::string word;
  for (int i = 1; i < argc; ++i) {
    for (const Word& w : kWords) {
      if (nameOf(argv[i]) != w.text) continue;
      // Also catches the same command given twice: "--list --list" is refused with "--list: only
      // one command at a time (--list given)".
      if (command) {
        *problem = std::string(w.text) + ": only one command at a time (" + word + " given)";
        return command;
      }
      command = EntryCommand{w.kind, "", false};
      word = w.text;
    }
  }
  // Having no command word is no error at this point: *problem stays untouched, and
  // AnswerBeforeStart then asks UnknownOptionProblem about the same arguments.
  if (!command) return std::nullopt;

  const bool takesName = command->kind != EntryCommandKind::kList;
  // --diff falls between the two flags: it takes a name but can do without one.
  const bool needsName =
      command->kind == EntryCommandKind::kCheck || command->kind == EntryCommandKind::kActivate;
  // Names are gathered here and counted after the loop, so an unknown option is reported ahead of
  // a surplus name, wherever the two stand.
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string name = nameOf(arg);
    // True as soon as there is an '=', even with nothing after it: "--check=" puts an empty string
    // into names, which is refused below as an empty file name.
    const bool valued = name.size() < arg.size();
    // A single dash does not make an option, so "-x" is taken as a name, while a bare "--" counts
    // as an option and is refused as unknown.
    const bool option = arg.size() > 1 && arg[0] == '-' && arg[1] == '-';
    if (name == word) {
      // --check=NAME is --check NAME; the command words that take no value refuse one.
      if (valued && !takesName) {
        *problem = word + " takes no value (" + arg + " given)";
        return command;
      }
      // Skips the word and its '='. For "--check=A=B" name.size() is 7, so the value starts at
      // index 8 and is "A=B"; only the first '=' splits.
      if (valued) names.push_back(arg.substr(name.size() + 1));
    } else if (option && !valued && arg == "--json" && command->kind == EntryCommandKind::kList) {
      // Needs --list and no value: "--json=1", or --json beside another command, falls through to
      // the refusal of unknown options.
      command->json = true;
    } else if (option && !valued && arg == "--restart" &&
               command->kind == EntryCommandKind::kActivate) {
      command->restart = true;
    } else if (option) {
      *problem = word + ": unknown option " + arg;
      return command;
    } else {
      names.push_back(arg);
    }
  }
  // The index picks the first surplus name: "--diff A B" reports B, "--list WORK" reports WORK.
  // This test comes before the one for an empty name, so a second name is reported even when the
  // first is empty.
  if (names.size() > (takesName ? 1u : 0u)) {
    *problem = word + ": unexpected argument " + names[takesName ? 1 : 0];
  } else if (!names.empty() && names[0].empty()) {
    *problem = word + ": the configuration's file name is empty";
  } else if (needsName && names.empty()) {
    *problem = word + " needs the configuration's file name: tav " + word + " NAME";
  } else if (!names.empty()) {
    // Set only once the checks above have passed, so a refused command carries an empty name. A
    // lone "--diff" takes none of these branches and keeps "" without a problem.
    command->name = names[0];
  }
  return command;
}

std::string UnknownOptionProblem(int argc, char** argv) {
  // Looks at the first argument only: "--lsit" is refused, but "/WORK --lsit" gives "". Ask it
  // only after ParseEntryCommand has found no command, since it would call "--list" itself
  // unknown.
  if (argc < 2 || std::strncmp(argv[1], "--", 2) != 0) return "";
  const std::string arg = argv[1];
  // These two are real options without their command, so the line shows the full use instead of
  // calling them unknown.
  if (arg == "--json") return "--json goes with --list: tav --list --json";
  if (arg == "--restart") return "--restart goes with --activate: tav --activate NAME --restart";
  return "unknown option " + arg + " (tav --help lists the commands)";
}

std::string VersionLine(LinuxCommand command) {
  return std::string(CommandName(command)) + " (" + kProductBanner + ")";
}

// Gives back one word per argument, in the same order and with argv[0] first; AnswerBeforeStart
// relies on this when it keeps using the old argc.
std::vector<std::string> FullOptionWords(int argc, char** argv, std::string* problem) {
  // Has to keep step with the options the parsing code knows: a name left out here could not be
  // shortened, and a new one that shares its first letters with another makes those letters
  // ambiguous.
  static const char* const kNames[] = {"list", "diff",    "check", "activate",
                                       "json", "restart", "help",  "version"};
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) {
    std::string word = argv[i];
    const size_t end = word.find('=');
    const std::string given = word.substr(2, end == std::string::npos ? end : end - 2);
    if (i == 0 || word.rfind("--", 0) != 0 || given.empty()) {
      words.push_back(word);
      continue;
    }
    std::vector<std::string> matches;
    for (const char* name : kNames) {
      // An exact name wins at once and drops the prefix matches found so far, so a name that
      // begins a longer one could still be given.
      if (given == name) {
        matches = {name};
        break;
      }
      // rfind from position 0 asks whether the name starts with the given letters: "che" matches
      // "check", while "listing" matches nothing because it is longer than "list".
      if (std::string(name).rfind(given, 0) == 0) matches.push_back(name);
    }
    // Describes only the first ambiguous word; such a word stays as typed in the result.
    if (matches.size() > 1 && problem->empty()) {
      *problem = "option --" + given + " is ambiguous (--" + matches[0];
      for (size_t m = 1; m < matches.size(); ++m) *problem += ", --" + matches[m];
      *problem += ")";
    }
    // A single match replaces the name and keeps the value: in "--che=WORK" the '=' is at index 5,
    // so "--check" is joined with "=WORK". Without a match the word stays as typed, and a later
    // refusal can quote the user's own spelling.
    if (matches.size() == 1) {
      word = "--" + matches[0] + (end == std::string::npos ? "" : word.substr(end));
    }
    words.push_back(word);
  }
  return words;
}

// The order of the steps decides which message wins. An ambiguous prefix is refused even beside
// --help; --help and --version work despite a wrong command or an unusable drive map; a wrong
// command is reported before the drive map. A refused command may still be left in *entryCommand,
// so look at the returned status first.
std::optional<int> AnswerBeforeStart(LinuxCommand command, int argc, char** argv,
                                     const char* drives, std::FILE* out, std::FILE* err,
                                     std::optional<EntryCommand>* entryCommand) {
  // TAV's options may be shortened as getopt_long allows; INSTALL's tail stays as given.
  std::string ambiguous;
  std::vector<std::string> words;
  // Holds pointers into the strings of words, so words must be complete before they are taken and
  // must not change afterwards. The caller's own argv keeps its shortened options.
  std::vector<char*> fullArgv;
  if (command == LinuxCommand::kTav) {
    words = FullOptionWords(argc, argv, &ambiguous);
    for (std::string& word : words) fullArgv.push_back(word.data());
    // Keeps the null that ends a C argument vector; argc does not count it.
    fullArgv.push_back(nullptr);
    argv = fullArgv.data();
  }
  if (!ambiguous.empty()) {
    std::fprintf(err, "%s: %s\n", CommandName(command), ambiguous.c_str());
    return kUnusableSettingStatus;
  }
  // Any position after the program name counts, and the first of the two options wins: "--check
  // --help" prints the help instead of refusing the lack of a name.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(UsageText(command).c_str(), out);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fprintf(out, "%s\n", VersionLine(command).c_str());
      return 0;
    }
  }
  // With no entryCommand to fill, TAV's commands and unknown "--" options go unchecked.
  if (command == LinuxCommand::kTav && entryCommand != nullptr) {
    std::string problem;
    *entryCommand = ParseEntryCommand(argc, argv, &problem);
    // A tail that begins with "--" is the entry's, never the DOS program's: a mistyped
    // command must not reach the DOS screen, whose refusals end with status 0.
    if (!*entryCommand) problem = UnknownOptionProblem(argc, argv);
    if (!problem.empty()) {
      std::fprintf(err, "%s: %s\n", CommandName(command), problem.c_str());
      return kUnusableSettingStatus;
    }
  }
  // Done for both programs; an unset map is passed on as an empty one.
  const std::string problem = DriveMapProblem(drives != nullptr ? drives : "");
  if (!problem.empty()) {
    std::fprintf(err, "%s: %s\n", CommandName(command), problem.c_str());
    return kUnusableSettingStatus;
  }
  return std::nullopt;
}

std::optional<int> ArgumentsInCp437(const char* name, int argc, char** argv,
                                    std::vector<std::string>* arguments, std::FILE* err) {
  arguments->clear();
  // Ends at argc or at a null pointer, whichever comes first.
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
    Cp437Text converted;
    // The program's own name is added too, so that an index means the same argument in both lists.
    if (i == 0) {
      arguments->push_back(argv[i]);
    } else if (LinuxTextToCp437(argv[i], &converted)) {
      arguments->push_back(converted.text);
    } else {
      // The arguments before this one are already in the list, so the list is of no use after a
      // refusal.
      std::fprintf(err, "%s: %s\n", name, NoCp437Problem("argument", argv[i], converted).c_str());
      return kUnusableSettingStatus;
    }
  }
  return std::nullopt;
}

std::optional<int> EnterStartSettings(const char* name, DosDisk& disk, const char* cwd,
                                      const char* path, std::vector<std::string>* pathFirst,
                                      std::FILE* err) {
  Cp437Text cwdText, pathText;
  std::string problem;
  // Both values are converted before the disk is touched, so a character without a CP437 form in
  // either one is refused before EnterStartDirectory runs.
  if (!LinuxTextToCp437(cwd != nullptr ? cwd : "", &cwdText)) {
    problem = NoCp437Problem("BOOTVANE_CWD", cwd, cwdText);
  } else if (!LinuxTextToCp437(path != nullptr ? path : "", &pathText)) {
    problem = NoCp437Problem("BOOTVANE_PATH", path, pathText);
  } else {
    problem = EnterStartDirectory(disk, cwdText.text);
    // The line names the value as it was given: a converted one in UTF-8 again.
    if (!problem.empty() && cwdText.decoded) problem = Cp437TextToUtf8(problem);
    // The PATH directories are looked at only after the start directory was accepted, so one line
    // at most is written. When they are refused, EnterStartDirectory has already run on the disk.
    if (problem.empty()) {
      // Each value has its own decoded flag because one may come as UTF-8 and the other as raw
      // CP437 bytes; only a problem about a decoded value is turned back.
      problem = StartPathProblem(disk, pathText.text, pathFirst);
      if (!problem.empty() && pathText.decoded) problem = Cp437TextToUtf8(problem);
    }
  }
  if (problem.empty()) return std::nullopt;
  std::fprintf(err, "%s: %s\n", name, problem.c_str());
  return kUnusableSettingStatus;
}

}  // namespace bv
