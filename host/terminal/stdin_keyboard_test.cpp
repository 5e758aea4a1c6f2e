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

// A keyboard on standard input that is a terminal takes its keys one at a time without echo;
// each ending signal gives the terminal back the modes it had before, as the process dies of
// that signal. Each run is a child process with a pseudo-terminal as its standard input.
TEST(StdinKeyboard, AnEndingSignalGivesATerminalItsModesBack) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  struct termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_EQ(before.c_lflag & (ECHO | ICANON), static_cast<tcflag_t>(ECHO | ICANON));
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const struct rlimit noCore = {0, 0};  // QUIT and ABRT would leave a core file
      setrlimit(RLIMIT_CORE, &noCore);
      dup2(slave, STDIN_FILENO);
      StdinKeyboard k;
      StartStdinKeyboard(k);
      struct termios taken;
      if (tcgetattr(STDIN_FILENO, &taken) != 0 || (taken.c_lflag & (ECHO | ICANON)) != 0) {
        _exit(2);  // the keyboard did not take the terminal
      }
      raise(sig);
      _exit(3);  // the signal did not end the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    struct termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  }
  close(slave);
  close(master);
}

}  // namespace
}  // namespace bv
