#include "host/process/environment_block.h"

#include "host/disk/disk_test_fixture.h"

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
  for (std::string& s : host) environ.push_back(s.data());
  environ.push_back(nullptr);
  EXPECT_EQ(DosEnvironmentBlock(environ.data(), disk),
            (std::vector<std::string>{"HOME=/home/ann", "PATH=Z:\\USR\\BIN;C:\\TAV;C:\\",
                                      "COMSPEC=C:\\COMMAND.COM", "PATHEXT=.EXE", "EMPTY="}));

  std::string onlyRelative = "PATH=bin:";
  char* relative[] = {onlyRelative.data(), nullptr};
  EXPECT_EQ(DosEnvironmentBlock(relative, disk), std::vector<std::string>{"PATH="});
}

TEST(CommandTailTest, ArgumentsEachAfterOneBlankCutTo127) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  };
  const std::string longArg(200, 'A');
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

}  // namespace
}  // namespace bv
