#include "host/terminal/stdin_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/process/program_end.h"

namespace bv {
namespace {

// Standard input replaced by a pipe that holds `bytes` and then ends, for one test.
class PipedStdin {
 public:
  explicit PipedStdin(const std::string& bytes) {
    saved_ = dup(STDIN_FILENO);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
  }
  ~PipedStdin() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(StdinKeyboard, LinesAreKeysWithEnterAndTheEndIsEsc) {
  // A line feed is the Enter of a line, also after a CR; an escape sequence is its key.
  PipedStdin in("ab\r\nc\n\r\x1b[B\xC3\xA9");
  StdinKeyboard k;
  const std::vector<DosKey> expected = {
      Ordinary('a'), Ordinary('b'), Ordinary(13),   Ordinary('c'), Ordinary(13),
      Ordinary(13),  Extended(80),  Ordinary(0x82), Ordinary(27),  Ordinary(27),
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(StdinReadKey(k), expected[i]) << "key " << i;
  }
  EXPECT_TRUE(StdinKeyWaiting(k));  // the end of input is always a key waiting
}

TEST(StdinKeyboard, AProgramThatKeepsAskingAfterTheEndEndsWithAReadPastTheEnd) {
  PipedStdin in("");
  StdinKeyboard k;
  int escapes = 0;
  try {
    for (;;) {
      ASSERT_EQ(StdinReadKey(k), Ordinary(27));
      ++escapes;
    }
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.number, 100);
    EXPECT_EQ(failure.detail, "reading the keyboard: standard input has ended");
  }
  EXPECT_EQ(escapes, 100);
}

// A pseudo-terminal, for a child process to have as its standard input; the test reads the
// modes the child leaves on it.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool Open() const { return slave_ >= 0; }
  int Slave() const { return slave_; }
  // The local modes: echo and line editing are on in the shell's modes, off in the keyboard's.
  tcflag_t LocalModes() const {
    struct termios modes;
    return tcgetattr(slave_, &modes) == 0 ? modes.c_lflag : 0;
  }

 private:
  int master_ = -1, slave_ = -1;
};

constexpr tcflag_t kEchoAndLines = ECHO | ICANON;

// In a child process: takes the keyboard on the pseudo-terminal, as a program that reads its
// keys from a terminal does; false when the keyboard did not take its modes.
bool TakeKeyboardOn(const PseudoTerminal& terminal) {
  dup2(terminal.Slave(), STDIN_FILENO);
  static StdinKeyboard k;
  StartStdinKeyboard(k);
  struct termios taken;
  return tcgetattr(STDIN_FILENO, &taken) == 0 && (taken.c_lflag & kEchoAndLines) == 0;
}

// Each ending signal gives the terminal back the modes it had before, as the process dies of
// that signal.
TEST(StdinKeyboard, AnEndingSignalGivesATerminalItsModesBack) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Open());
  const tcflag_t before = terminal.LocalModes();
  ASSERT_EQ(before & kEchoAndLines, kEchoAndLines);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const struct rlimit noCore = {0, 0};  // QUIT and ABRT would leave a core file
      setrlimit(RLIMIT_CORE, &noCore);
      if (!TakeKeyboardOn(terminal)) _exit(2);
      raise(sig);
      _exit(3);  // the signal did not end the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(terminal.LocalModes(), before);
  }
}

// Ctrl-Z gives the terminal its modes back while the process is stopped, and the keyboard's
// come back when it is continued, so that a password typed after `fg` is not shown either.
TEST(StdinKeyboard, CtrlZGivesTheTerminalBackUntilTheProcessIsContinued) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Open());
  const tcflag_t before = terminal.LocalModes();
  ASSERT_EQ(before & kEchoAndLines, kEchoAndLines);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, never orphaned, so that the stop is not discarded
    if (!TakeKeyboardOn(terminal)) _exit(2);
    raise(SIGTSTP);
    struct termios continued;
    const bool taken =
        tcgetattr(STDIN_FILENO, &continued) == 0 && (continued.c_lflag & kEchoAndLines) == 0;
    _exit(taken ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  const bool stopped = WIFSTOPPED(status);
  const tcflag_t whileStopped = terminal.LocalModes();
  if (stopped) kill(child, SIGCONT);
  EXPECT_TRUE(stopped) << "status " << status;
  EXPECT_EQ(whileStopped, before);
  if (stopped) {
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "4: the keyboard's modes did not come back";
}

}  // namespace
}  // namespace bv
