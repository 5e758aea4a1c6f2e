/*
 * Runs a program in a tmux server of its own, types into it and reads the pane back as text or as
 * cells with attributes; helpers for quoting, build paths and temporary directories stand at the
 * end. The constructor starts a shell line that runs the program, leaves its exit status in a file
 * and then becomes an interactive shell, so the last screen outlives the program. Exited and
 * WaitForExit watch for that file, while the other waits capture the pane again and again until a
 * deadline. rows_ and columns_ have to follow the window's size, since captures are padded to
 * them.
 */
#include "tests/tmux_session.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; RunTool passes it on, so that tmux inherits the
// test's environment.
extern char** environ;

namespace bv::e2e {

namespace {

constexpr int kPollMilliseconds = 50;

// Runs a program (looked up along PATH) with the arguments and answers its exit status, or
// -1 when it could not be started; its standard output goes to `output`.
int RunTool(const std::vector<std::string>& argv, std::string* output) {
  int pipefd[2];
  // Close-on-exec keeps both ends out of the child; only the copy that adddup2 places on standard
  // output survives the exec.
  if (pipe2(pipefd, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  // With /dev/null as its input the tool cannot take keys from the terminal the tests run in.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the call; the cast only satisfies the C
  // signature.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int e = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end open, read below would never report the end of the output.
  close(pipefd[1]);
  if (e != 0) {
    close(pipefd[0]);
    return -1;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    // The output is drained before waitpid: a child that writes more than the pipe holds would
    // otherwise block for ever, and the parent with it.
    ssize_t n = read(pipefd[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipefd[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (output != nullptr) *output = text;
  // A tool ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The newline at the very end adds no empty line, and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The steady clock keeps deadlines right when the system's time of day is changed during a wait.
int64_t Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

// Asking for the version needs no server, and a missing tmux gives a result other than 0 too.
bool TmuxSession::Available() { return RunTool({"tmux", "-V"}, nullptr) == 0; }

TmuxSession::TmuxSession(const TmuxOptions& options)
    : rows_(options.rows), columns_(options.columns) {
  static std::atomic<int> counter{0};
  // The process number separates test programs running side by side, the counter the sessions
  // within one of them.
  socket_ = "bv-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  target_ = "bv";
  dir_ = MakeTempDirectory("bv-tmux");

  // The server's own settings, none of the user's: no status line (the pane is the whole
  // window), the shell and TERM named.
  const std::string config = dir_ + "/tmux.conf";
  {
    // The inner block closes the stream, and so flushes it, before tmux reads the file.
    std::ofstream out(config);
    out << "set -g default-shell /bin/sh\n"
        << "set -g default-terminal " << ShellQuote(options.term) << "\n"
        << "set -g status off\n"
        << "set -g history-limit 100\n";
  }

  std::vector<std::pair<std::string, std::string>> environment = {{"LANG", "C.UTF-8"},
                                                                  {"LC_ALL", "C.UTF-8"}};
  // An option of the same name takes the place of a default, so LANG=C leaves one LANG entry and
  // not two; other names are appended.
  for (const auto& [name, value] : options.environment) {
    bool replaced = false;
    for (auto& entry : environment) {
      if (entry.first == name) {
        entry.second = value;
        replaced = true;
      }
    }
    if (!replaced) environment.emplace_back(name, value);
  }

  const std::string status = dir_ + "/status";
  // The status is written under another name and then renamed within the directory, so whoever
  // sees the file finds the number complete. The exec keeps the pane alive after the program's
  // end, with an empty ENV so that the shell reads no startup file of the user's.
  const std::string shellLine = options.command + "\ns=$?; echo $s > " +
                                ShellQuote(status + ".new") + "; mv " +
                                ShellQuote(status + ".new") + " " + ShellQuote(status) +
                                "\nexec env PS1='$ ' ENV= /bin/sh -i";
  // -d starts the session detached, so no terminal is needed, and -x and -y then fix the size of
  // its window.
  std::vector<std::string> args = {"tmux",        "-u",
                                   "-L",          socket_,
                                   "-f",          config,
                                   "new-session", "-d",
                                   "-s",          target_,
                                   "-x",          std::to_string(options.columns),
                                   "-y",          std::to_string(options.rows)};
  if (!options.workingDirectory.empty()) {
    args.push_back("-c");
    args.push_back(options.workingDirectory);
  }
  for (const auto& [name, value] : environment) {
    args.push_back("-e");
    args.push_back(name + "=" + value);
  }
  // tmux runs it with its default shell, /bin/sh: the program is that shell's child.
  args.push_back(shellLine);
  std::string output;
  int result = RunTool(args, &output);
  if (result != 0) {
    // ADD_FAILURE is used because a constructor cannot contain gtest's ASSERT macros; the test
    // goes on, and its later tmux calls fail.
    ADD_FAILURE() << "tmux new-session failed (" << result << "): " << output;
    return;
  }
  started_ = true;
}

TmuxSession::~TmuxSession() {
  // The server goes first, as its configuration and the status file live in dir_. The result is
  // ignored, since there may be no server if the start failed.
  RunTool({"tmux", "-L", socket_, "kill-server"}, nullptr);
  RemoveTree(dir_);
}

std::vector<std::string> TmuxSession::Tmux(const std::vector<std::string>& args, int* status) {
  // -L picks this session's server, so neither the user's own tmux nor another test's session is
  // touched.
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  int result = RunTool(argv, &output);
  if (status != nullptr) *status = result;
  return Lines(output);
}

// Each entry is a key as tmux names it, such as Enter or Down; an entry that is no key name is
// typed as characters.
void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", target_};
  args.insert(args.end(), keys.begin(), keys.end());
  int status;
  Tmux(args, &status);
  if (status != 0) ADD_FAILURE() << "tmux send-keys failed for a key of the list";
}

// With -l the text is typed as it stands: "Enter" arrives as five letters and not as the key.
void TmuxSession::SendText(const std::string& text) {
  int status;
  Tmux({"send-keys", "-t", target_, "-l", text}, &status);
  if (status != 0) ADD_FAILURE() << "tmux send-keys -l failed";
}

std::vector<std::string> TmuxSession::Capture() {
  std::vector<std::string> rows = Tmux({"capture-pane", "-p", "-t", target_});
  // Callers can count on rows_ entries even when tmux failed and answered nothing; the rows are
  // then empty.
  rows.resize(static_cast<size_t>(rows_));
  for (std::string& row : rows) row = RightTrimmed(row);
  return rows;
}

std::vector<std::string> TmuxSession::CaptureWithHistory() {
  // "-S -" starts at the oldest line of the history, which the configuration above limits to 100
  // lines.
  std::vector<std::string> rows = Tmux({"capture-pane", "-p", "-S", "-", "-t", target_});
  for (std::string& row : rows) row = RightTrimmed(row);
  // The pane's rows below the last one written are empty; the history has none.
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Rows count from 1, and a number outside the pane gives an empty string.
std::string TmuxSession::Row(int row) {
  std::vector<std::string> rows = Capture();
  if (row < 1 || row > static_cast<int>(rows.size())) return "";
  return rows[static_cast<size_t>(row - 1)];
}

std::string TmuxSession::Screen() {
  std::string text;
  int n = 1;
  for (const std::string& row : Capture()) {
    char label[24];
    snprintf(label, sizeof label, "%2d|", n++);
    text += label + row + "\n";
  }
  return text;
}

namespace {

// Applies one SGR sequence ("1;37;44") to the attributes of the cells that follow it.
void ApplySgr(const std::string& parameters, TmuxSession::PaneCell* a) {
  std::vector<int> p;
  std::string number;
  // The added semicolon closes the last number. "1;37;44" becomes 1, 37, 44, and an empty sequence
  // becomes a single 0, the reset.
  for (char c : parameters + ";") {
    if (c == ';' || c == ':') {
      p.push_back(number.empty() ? 0 : std::stoi(number));
      number.clear();
    } else {
      number += c;
    }
  }
  for (size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0) {
      *a = TmuxSession::PaneCell{};
    } else if (v == 1) {
      a->bold = true;
    } else if (v == 4) {
      a->underline = true;
    } else if (v == 5) {
      a->blink = true;
    } else if (v == 7) {
      a->reverse = true;
    } else if (v == 22) {
      a->bold = false;
    } else if (v == 24) {
      a->underline = false;
    } else if (v == 25) {
      a->blink = false;
    } else if (v == 27) {
      a->reverse = false;
    } else if (v >= 30 && v <= 37) {
      a->foreground = v - 30;
    } else if (v == 39) {
      a->foreground = -1;
    } else if (v >= 40 && v <= 47) {
      a->background = v - 40;
    } else if (v == 49) {
      a->background = -1;
    } else if (v >= 90 && v <= 97) {
      // The bright colours follow the eight normal ones: 93 becomes 11, where 33 is 3.
      a->foreground = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      a->background = v - 100 + 8;
    } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? a->foreground : a->background) = p[i + 2];
      // "38;5;12" sets the foreground to 12. The step passes the 5 and the 12, which would
      // otherwise be read as codes of their own, 5 as blink.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      i += 4;  // a true colour: not one of ours
    }
  }
}

}  // namespace

std::vector<std::vector<TmuxSession::PaneCell>> TmuxSession::CaptureCells() {
  std::vector<std::string> lines = Tmux({"capture-pane", "-p", "-e", "-t", target_});
  lines.resize(static_cast<size_t>(rows_));
  std::vector<std::vector<PaneCell>> cells;
  for (const std::string& line : lines) {
    std::vector<PaneCell> row;
    PaneCell attributes;
    for (size_t i = 0; i < line.size();) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        // A control sequence runs up to its first byte from 0x40 to 0x7E. Only those ending in m
        // change attributes; the others are passed over. A sequence cut off by the line's end puts
        // i past the size, which ends the loop.
        size_t end = i + 2;
        while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) ++end;
        if (end < line.size() && line[end] == 'm') {
          ApplySgr(line.substr(i + 2, end - i - 2), &attributes);
        }
        i = end + 1;
        continue;
      }
      if (c == 0x1B) {  // another escape (a character set switch): not a cell
        i += 2;
        continue;
      }
      if (c == 0x0E || c == 0x0F) {  // shift out to the alternate character set, and back
        attributes.alternate = c == 0x0E;
        ++i;
        continue;
      }
      // The first byte of a UTF-8 character tells its length: 0xE2 starts one of three bytes. Each
      // character becomes one cell, whatever its width on the screen.
      size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      PaneCell cell = attributes;
      cell.ch = line.substr(i, length);
      row.push_back(cell);
      i += length;
    }
    row.resize(static_cast<size_t>(columns_));  // blanks at the end are not sent
    cells.push_back(row);
  }
  return cells;
}

std::pair<int, int> TmuxSession::Cursor() {
  std::vector<std::string> out =
      Tmux({"display-message", "-p", "-t", target_, "#{cursor_y} #{cursor_x}"});
  // tmux counts from 0 and the result from 1, as Row does. If tmux answers nothing, the -1 values
  // come out as (0, 0), which is no place on the pane.
  int y = -1, x = -1;
  if (!out.empty()) sscanf(out[0].c_str(), "%d %d", &y, &x);
  return {y + 1, x + 1};
}

::testing::AssertionResult TmuxSession::WaitFor(const std::string& text, int timeoutMs) {
  // Row 0 stands for any row.
  return WaitForRow(0, text, timeoutMs);
}

::testing::AssertionResult TmuxSession::WaitForRow(int row, const std::string& text,
                                                   int timeoutMs) {
  const int64_t deadline = Milliseconds() + timeoutMs;
  std::vector<std::string> rows;
  for (;;) {
    // The pane is captured before the clock is checked, so even a timeout of 0 looks once. The
    // text has to lie within one row, and spaces at a row's end are already trimmed, so a text
    // that relies on them is not found.
    rows = Capture();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (row != 0 && static_cast<int>(i) + 1 != row) continue;
      if (rows[i].find(text) != std::string::npos) return ::testing::AssertionSuccess();
    }
    if (Milliseconds() >= deadline) break;
    Sleep(kPollMilliseconds);
  }
  std::string screen;
  // The report is built from the rows last searched; Screen() would capture again and could show a
  // later state.
  for (size_t i = 0; i < rows.size(); ++i) {
    char label[24];
    snprintf(label, sizeof label, "%2zu|", i + 1);
    screen += label + rows[i] + "\n";
  }
  return ::testing::AssertionFailure()
         << "\"" << text << "\" not seen" << (row ? " on row " + std::to_string(row) : "")
         << " within " << timeoutMs << " ms; the pane:\n"
         << screen;
}

bool TmuxSession::Exited() { return std::filesystem::exists(dir_ + "/status"); }

std::optional<int> TmuxSession::WaitForExit(int timeoutMs) {
  const int64_t deadline = Milliseconds() + timeoutMs;
  while (!Exited()) {
    if (Milliseconds() >= deadline) {
      // The failure is recorded here, but the caller still has to deal with the empty result.
      ADD_FAILURE() << "the program has not ended within " << timeoutMs << " ms; the pane:\n"
                    << Screen();
      return std::nullopt;
    }
    Sleep(kPollMilliseconds);
  }
  std::ifstream in(dir_ + "/status");
  // The number is the shell's $?, so a program ended by a signal shows as 128 plus the signal's
  // number, 143 for SIGTERM.
  int status = -1;
  in >> status;
  return status;
}

int TmuxSession::ProgramPid() {
  std::vector<std::string> out = Tmux({"display-message", "-p", "-t", target_, "#{pane_pid}"});
  if (out.empty()) return 0;
  const std::string shell = out[0];
  // The pane's process is the shell, and Linux lists its children here, the program first. With no
  // child, as when the interactive shell sits idle, the answer stays 0.
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  int pid = 0;
  children >> pid;
  return pid;
}

void TmuxSession::Resize(int columns, int rows) {
  int status;
  Tmux({"resize-window", "-t", target_, "-x", std::to_string(columns), "-y", std::to_string(rows)},
       &status);
  if (status != 0) ADD_FAILURE() << "tmux resize-window failed";
  // Capture and CaptureCells pad to these values, so they have to change with the window.
  rows_ = rows;
  columns_ = columns;
}

std::string BuildPath(const std::string& relative) {
  if (const char* build = getenv("BOOTVANE_BUILD"); build != nullptr && build[0] != '\0') {
    return std::string(build) + "/" + relative;
  }
  // Without the variable the build directory is two levels above the test program: from
  // /b/tests/x, "dist" gives /b/dist.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / relative).string();
}

std::string ShellQuote(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      // A quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
      // added and the word reopened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string MakeTempDirectory(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in NUL.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return "";
  return buffer.data();
}

void RemoveTree(const std::string& path) {
  // MakeTempDirectory answers an empty string on failure, and fixtures pass that on to here.
  if (path.empty()) return;
  // Errors are swallowed because this also runs in a destructor, where an exception would end the
  // test program.
  std::error_code ignored;
  // Files made read-only by a test are removed too.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_symlink(ignored)) continue;  // never the permissions of a link's target
    // Permissions are added before the iterator moves on, so a directory the test had closed can
    // be entered in the next step.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path, ignored);
}

}  // namespace bv::e2e
