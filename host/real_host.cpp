#include "host/real_host.h"

#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/codepage/cp437.h"
#include "host/process/environment_block.h"
#include "host/process/failure_detail.h"
#include "host/process/host_copies.h"
#include "host/process/program_end.h"
#include "host/process/program_exit.h"
#include "host/process/program_start.h"
#include "host/process/run_lock.h"
#include "host/process/start_directory.h"
#include "host/terminal/console.h"
#include "host/terminal/plain_screen.h"
#include "host/terminal/stdin_keyboard.h"
#include "host/terminal/terminal_backend.h"
#include "program/status_numbers.h"

extern char** environ;

namespace bv {

namespace {

// The console of the run is chosen once, as the host is made: in a terminal, curses starts
// when the program first needs the terminal (its display, a wait, a program start), so a
// program that ends before, a busy one, has drawn nothing; without a terminal the screen
// stays in memory, keys come from standard input, pauses sleep and the bell is silent.
class RealHost : public Host {
 public:
  RealHost(DosDisk* disk, Console& console, bool inTerminal, std::vector<std::string> environment,
           std::string tail)
      : Host(disk),
        console_(console),
        operations_(ConsoleOperationsFor(inTerminal)),
        environment_(std::move(environment)),
        tail_(std::move(tail)) {}

  bool ColourDisplay() override {
    operations_.use(console_);
    return console_.terminal.colour;
  }
  // A colour adapter's underline cursor, lines 6 to 7.
  CursorShape StartupCursorShape() override { return CursorShape{6, 7}; }
  void ShowScreen() override {
    operations_.use(console_);
    ShowGrid(console_.terminal, grid_);
  }
  bool KeyWaiting() override {
    disk_->NoteTimePassed();
    return operations_.keyWaiting(console_, grid_);
  }
  bool KeyWaitingWithin(int milliseconds) override {
    disk_->NoteTimePassed();
    return operations_.keyWaitingWithin(console_, grid_, milliseconds);
  }
  DosKey ReadKey() override {
    disk_->NoteTimePassed();
    return operations_.readKey(console_, grid_);
  }

  DosDateTime Now() override {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm local;
    localtime_r(&ts.tv_sec, &local);
    DosDateTime now;
    now.year = local.tm_year + 1900;
    now.month = local.tm_mon + 1;
    now.day = local.tm_mday;
    now.hour = local.tm_hour;
    now.minute = local.tm_min;
    now.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    now.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
    return now;
  }

  void Pause(int milliseconds) override {
    disk_->NoteTimePassed();
    operations_.pause(console_, grid_, milliseconds);
  }
  void Bell() override { operations_.bell(console_); }
  std::vector<std::string> EnvironmentBlock() override { return environment_; }
  std::string CommandTail() override { return tail_; }

  int RunProgram(const std::string& dosPath, const std::string& tail) override {
    std::string hostPath;
    if (int error = disk_->ToHostPath(dosPath, &hostPath)) return error;
    // Refused starts leave the screen alone; only a program that can start gets the terminal.
    if (int error = CheckStartable(hostPath)) return error;
    // The child runs in the current directory of the DOS machine, as a DOS program would, and
    // files inside disk images reach it as host copies.
    return RunOnHostCopies(
        *disk_, SplitCommandTail(tail),
        [&](const std::vector<std::string>& arguments, const std::string& workingDirectory) {
          operations_.use(console_);
          SuspendTerminal(console_.terminal, grid_);
          disk_->NoteTimePassed();
          std::fflush(stdout);
          int result = SpawnAndWait(hostPath, arguments, workingDirectory);
          ResumeTerminal(console_.terminal, grid_);
          return result;
        });
  }

  void WriteLine(Stream stream, const std::string& text) override {
    std::FILE* file = stream == Stream::kOutput ? stdout : stderr;
    // Written whole, a NUL byte of a stored file's line included.
    const std::string line = Cp437TextToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
  }
  void Prompt(const std::string& text) override {
    if (!isatty(STDIN_FILENO)) return;
    std::fputs(Cp437TextToUtf8(text).c_str(), stderr);
    std::fflush(stderr);
  }

 private:
  Console& console_;
  const ConsoleOperations& operations_;
  std::vector<std::string> environment_;
  std::string tail_;
};

bool LocaleIsUtf8() {
  setlocale(LC_CTYPE, "");
  return strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// What a program that ran without a terminal leaves: its last screen as plain lines.
void WritePlainScreen(const TextGrid* grid, bool utf8) {
  if (grid == nullptr) return;
  for (const std::string& row : PlainRows(*grid, utf8)) std::printf("%s\n", row.c_str());
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

}  // namespace

namespace {

int RunBehindEntry(const std::optional<LinuxCommand>& command, int argc, char** hostArgv,
                   const std::function<void(Host&)>& program,
                   const std::function<void(Host&, const EntryCommand&)>& commands) {
  // The arguments name DOS files and configurations: from here on they are CP437.
  std::vector<std::string> arguments;
  if (auto status = ArgumentsInCp437(command    ? CommandName(*command)
                                     : argc > 0 ? hostArgv[0]
                                                : "",
                                     argc, hostArgv, &arguments, stderr)) {
    return *status;
  }
  std::vector<char*> argvInCp437;
  for (std::string& argument : arguments) argvInCp437.push_back(argument.data());
  argvInCp437.push_back(nullptr);
  char** argv = argvInCp437.data();
  const char* drives = getenv("BOOTVANE_DRIVES");
  std::optional<EntryCommand> entryCommand;
  if (command) {
    if (auto status = AnswerBeforeStart(*command, argc, argv, drives, stdout, stderr,
                                        commands ? &entryCommand : nullptr)) {
      return *status;
    }
  }
  const char* name = command ? CommandName(*command) : argc > 0 ? argv[0] : "";
  // Without BOOTVANE_CWD the installed programs find their files from any directory: INSTALL
  // its distribution set, TAV an installation on the mapped drives.
  const char* startDirectory = getenv("BOOTVANE_CWD");
  const bool startWhereTheUserIs =
      !command || (startDirectory != nullptr && *startDirectory != '\0');
  const std::string working = !startWhereTheUserIs && *command == LinuxCommand::kInstall
                                  ? InstallSourceDirectory(WorkingDirectory(), RunningProgramPath())
                                  : WorkingDirectory();
  DosDisk disk(drives ? drives : "", working);
  // The host below tells the disk of every wait of the program.
  disk.KeepLooksBetweenWaits();
  // An image drive that another program holds (or that changed since the check) stops the
  // program before it writes or draws anything.
  std::string refusal;
  if (int status = disk.ImageRefusal(&refusal)) {
    std::fprintf(stderr, "%s: %s\n", name, refusal.c_str());
    return status;
  }
  // The DOS current directory (BOOTVANE_CWD), where the host's working directory cannot name
  // it (the home directory inside a disk image), and the DOS directories before PATH.
  std::vector<std::string> pathFirst;
  if (auto status = EnterStartSettings(name, disk, getenv("BOOTVANE_CWD"), getenv("BOOTVANE_PATH"),
                                       &pathFirst, stderr)) {
    return *status;
  }
  if (!startWhereTheUserIs && *command == LinuxCommand::kTav) StartInTavInstallation(disk);
  // A command shows no screen, so it runs wherever a script runs it.
  if (!entryCommand) {
    if (int refused = CheckTerminal(name)) return refused;
  }
  Console console;
  Terminal& terminal = console.terminal;
  StdinKeyboard& keyboard = console.keyboard;
  const bool inTerminal = !entryCommand && RunsInTerminal();
  RealHost host(&disk, console, inTerminal, DosEnvironmentBlock(environ, disk, pathFirst),
                entryCommand ? std::string() : CommandTailFromArgs(argc, argv));
  if (!inTerminal) {
    keyboard.utf8 = LocaleIsUtf8();
    StartStdinKeyboard(keyboard);
  }

  ExitPlan plan;
  // The report of a command goes where its other complaints go, below what it answered.
  const auto reportFor = [&](const RuntimeFailure& failure) {
    ExitPlan report = PlanForFailure(failure);
    report.onStandardError = entryCommand.has_value();
    return report;
  };
  std::optional<ProgramBusy> busy;
  try {
    if (entryCommand) {
      commands(host, *entryCommand);
    } else {
      program(host);
    }
  } catch (const ProgramBusy& held) {
    busy = held;
  } catch (const ProgramEnd& end) {
    plan = PlanForEnd(end);
  } catch (const RuntimeFailure& failure) {
    RuntimeFailure named = failure;
    named.detail = ReportDetail(failure, disk);
    plan = reportFor(named);
  } catch (const RestartRequest& restart) {
    plan = PlanForRestart(restart, getenv("BOOTVANE_RESTART"));
  } catch (const std::bad_alloc&) {
    plan = reportFor(RuntimeFailure{kHeapOverflow, 0, 0});
  } catch (...) {
    plan = reportFor(RuntimeFailure{kUnexpectedFailure, 0, 0});
  }

  if (inTerminal) {
    // A program that drew without ever waiting still leaves its last screen; a busy one ends
    // before it has drawn anything, and the terminal stays as it was.
    if (!busy && !terminal.started && host.Grid() != nullptr && !StartTerminal(terminal)) {
      return kUnusableSettingStatus;
    }
    // An orderly end leaves the prompt on the cursor's row; a report, a restart line and the
    // restart program's output go below the last screen.
    const bool linesFollow = !plan.line.empty() || !plan.execProgram.empty();
    EndTerminal(terminal, host.Grid(),
                linesFollow ? ScreenEnd::kLinesBelow : ScreenEnd::kPromptOnCursorRow);
  } else {
    EndStdinKeyboard(keyboard);
    if (!busy && !entryCommand) WritePlainScreen(host.Grid(), keyboard.utf8);
  }
  if (busy) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s%s: %s\n", terminal.clearRow.c_str(),
                 command    ? CommandName(*command)
                 : argc > 0 ? argv[0]
                            : "program",
                 BusyLine(*busy).c_str());
    return kBusyStatus;
  }
  return CarryOut(plan, terminal.clearRow);
}

}  // namespace

int RunOnRealHost(int argc, char** argv, const std::function<void(Host&)>& program) {
  return RunBehindEntry(std::nullopt, argc, argv, program, {});
}

int RunOnRealHost(LinuxCommand command, int argc, char** argv,
                  const std::function<void(Host&)>& program) {
  return RunBehindEntry(command, argc, argv, program, {});
}

int RunOnRealHost(LinuxCommand command, int argc, char** argv,
                  const std::function<void(Host&)>& program,
                  const std::function<void(Host&, const EntryCommand&)>& commands) {
  return RunBehindEntry(command, argc, argv, program, commands);
}

}  // namespace bv
