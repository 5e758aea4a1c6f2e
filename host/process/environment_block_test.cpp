/*
 * Checks how a host environment and command line take DOS form, and how the resulting block is
 * read back. The block tests pass a null-terminated array of C strings and a DosDisk, whose drives
 * decide the DOS name of each PATH directory, and compare the whole result, so order counts too.
 * The reader tests work on hand-made blocks, with an EnvironmentReader carrying the position from
 * one call to the next.
 */
#include "host/process/environment_block.h"

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

class EnvironmentBlockTest : public DiskTest {};

TEST_F(EnvironmentBlockTest, PathInDosFormAndEverythingElseAsItIs) {
  MakeHostDir("c/tav");
  DosDisk disk("C=" + Host("c"), Host("c"));
  std::vector<std::string> host = {
      "HOME=/home/ann",
      "PATH=/usr/bin::relative/bin:" + Host("c/tav") + ":" + Host("c") + "/",
      "COMSPEC=C:\\COMMAND.COM",
      "PATHEXT=.EXE",
      "EMPTY=",
  };
  std::vector<char*> environ;
  // The array holds pointers into the strings of host, so host must stay unchanged until the block
  // is built.
  for (std::string& s : host) environ.push_back(s.data());
  environ.push_back(nullptr);
  // PATH drops its empty and relative entries and keeps the order of the rest. /usr/bin lies
  // outside C: and so comes out under Z:. PATHEXT, which merely begins with the same letters,
  // passes through.
  EXPECT_EQ(DosEnvironmentBlock(environ.data(), disk),
            (std::vector<std::string>{"HOME=/home/ann", "PATH=Z:\\USR\\BIN;C:\\TAV;C:\\",
                                      "COMSPEC=C:\\COMMAND.COM", "PATHEXT=.EXE", "EMPTY="}));

  std::string onlyRelative = "PATH=bin:";
  char* relative[] = {onlyRelative.data(), nullptr};
  // A PATH left with no usable directory stays in the block as an empty value.
  EXPECT_EQ(DosEnvironmentBlock(relative, disk), std::vector<std::string>{"PATH="});
}

// BOOTVANE_PATH's directories come first; without a host PATH they are the PATH.
TEST_F(EnvironmentBlockTest, StartPathDirectoriesGoFirst) {
  MakeHostDir("c/dos");
  DosDisk disk("C=" + Host("c"), Host("c"));
  const std::vector<std::string> first = {"C:\\TAV", "C:\\DOS"};
  std::string path = "PATH=" + Host("c/dos") + ":/usr/bin";
  std::string home = "HOME=/home/ann";
  char* withPath[] = {path.data(), home.data(), nullptr};
  // Duplicates are kept: C:\DOS comes once from first and once from the host PATH.
  EXPECT_EQ(DosEnvironmentBlock(withPath, disk, first),
            (std::vector<std::string>{"PATH=C:\\TAV;C:\\DOS;C:\\DOS;Z:\\USR\\BIN", home}));
  std::string relative = "PATH=bin";
  char* onlyRelative[] = {relative.data(), nullptr};
  // No semicolon trails when the host PATH adds nothing.
  EXPECT_EQ(DosEnvironmentBlock(onlyRelative, disk, first),
            std::vector<std::string>{"PATH=C:\\TAV;C:\\DOS"});
  char* withoutPath[] = {home.data(), nullptr};
  // A PATH that the host lacks is added after the last host string.
  EXPECT_EQ(DosEnvironmentBlock(withoutPath, disk, first),
            (std::vector<std::string>{home, "PATH=C:\\TAV;C:\\DOS"}));
  EXPECT_EQ(DosEnvironmentBlock(withoutPath, disk), std::vector<std::string>{home});
}

TEST(CommandTailTest, ArgumentsEachAfterOneBlankCutTo127) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  };
  const std::string longArg(200, 'A');
  // The program name is skipped. An empty argument still gives its blank, and the long case keeps
  // 1 blank and 126 of its 200 letters, 127 in all.
  const std::vector<Case> cases = {
      {{"tav"}, ""},
      {{"tav", "/WORK"}, " /WORK"},
      {{"tav", "-T10", "x y"}, " -T10 x y"},
      {{"tav", ""}, " "},
      {{"tav", longArg}, " " + std::string(126, 'A')},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(CommandTailFromArgs(static_cast<int>(args.size()), argv.data()), c.tail);
  }
}

// The readers the environment viewer and the first-run set-up walk the block with.
TEST(EnvironmentReaderTest, StringsComeInBlockOrderCutTo255WithTheEndTold) {
  const std::string longValue = "LONG=" + std::string(300, 'x');
  const std::vector<std::string> block = {"COMSPEC=C:\\COMMAND.COM", longValue, "PATH=C:\\DOS"};
  EnvironmentReader env;
  EXPECT_EQ(FirstEnvironmentString(block, env), "COMSPEC=C:\\COMMAND.COM");
  EXPECT_FALSE(env.EnvironmentEnd);
  // The string is 5 + 300 = 305 characters long, so 250 of the x's survive, and the next call
  // still moves on to PATH.
  EXPECT_EQ(NextEnvironmentString(block, env), longValue.substr(0, 255));
  EXPECT_FALSE(env.EnvironmentEnd);
  EXPECT_EQ(NextEnvironmentString(block, env), "PATH=C:\\DOS");
  // The end is told together with the last string, not by a further call.
  EXPECT_TRUE(env.EnvironmentEnd);
  // Reading starts again at the first string.
  EXPECT_EQ(FirstEnvironmentString(block, env), "COMSPEC=C:\\COMMAND.COM");
  EXPECT_FALSE(env.EnvironmentEnd);

  const std::vector<std::string> single = {"PATH=C:\\DOS"};
  EnvironmentReader one;
  EXPECT_EQ(FirstEnvironmentString(single, one), "PATH=C:\\DOS");
  EXPECT_TRUE(one.EnvironmentEnd);
}

}  // namespace
}  // namespace bv
