#include "host/terminal/stdin_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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

}  // namespace
}  // namespace bv
