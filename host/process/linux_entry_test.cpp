/*
 * Checks how TAV's options are expanded, parsed and refused before the DOS machine starts. Two
 * tests run tables of argument lists straight through ParseEntryCommand and FullOptionWords; calls
 * to AnswerBeforeStart then show that the steps work together, with the refusal read back from a
 * temporary file. The expected lines are spelled out in full, so a change to a message's wording
 * has to be made here as well.
 */
#include "host/process/linux_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv {
namespace {

// One argument list and what the parse should make of it. In a row with a problem, kind, name and
// json are not compared; command still is, because a refused command is returned with a value.
struct ParseCase {
  std::vector<std::string> args;  // after the program name
  bool command;                   // the arguments name a command
  EntryCommandKind kind;
  std::string name;
  bool json;
  std::string problem;  // "" when they are right
};

TEST(LinuxEntry, TavsCommandsAreRecognisedAndTheirArgumentsChecked) {
  using K = EntryCommandKind;
  // The rows with command false expect no problem either: a lone "--json" passes the parse, and
  // its refusal comes from UnknownOptionProblem, which this test does not call.
  const std::vector<ParseCase> cases = {
      {{}, false, K::kList, "", false, ""},
      {{"/WORK"}, false, K::kList, "", false, ""},
      {{"-T10"}, false, K::kList, "", false, ""},
      {{"--json"}, false, K::kList, "", false, ""},  // the DOS command line refuses it
      {{"--list"}, true, K::kList, "", false, ""},
      {{"--list", "--json"}, true, K::kList, "", true, ""},
      {{"--json", "--list"}, true, K::kList, "", true, ""},
      {{"--diff"}, true, K::kDiff, "", false, ""},
      {{"--diff", "work"}, true, K::kDiff, "work", false, ""},
      {{"--check", "WORK"}, true, K::kCheck, "WORK", false, ""},
      {{"--activate", "WORK"}, true, K::kActivate, "WORK", false, ""},
      {{"--list", "WORK"}, true, K::kList, "", false, "--list: unexpected argument WORK"},
      {{"--diff", "A", "B"}, true, K::kDiff, "", false, "--diff: unexpected argument B"},
      {{"--check"},
       true,
       K::kCheck,
       "",
       false,
       "--check needs the configuration's file name: tav --check NAME"},
      {{"--activate"},
       true,
       K::kActivate,
       "",
       false,
       "--activate needs the configuration's file name: tav --activate NAME"},
      {{"--diff", ""}, true, K::kDiff, "", false, "--diff: the configuration's file name is empty"},
      {{"--diff", "--json"}, true, K::kDiff, "", false, "--diff: unknown option --json"},
      {{"--check", "--all"}, true, K::kCheck, "", false, "--check: unknown option --all"},
      {{"--list", "--activate", "WORK"},
       true,
       K::kList,
       "",
       false,
       "--activate: only one command at a time (--list given)"},
  };
  for (const ParseCase& c : cases) {
    // The parse starts at index 1, so a program name has to fill index 0. The casts only satisfy
    // the char** parameter; the parse reads the text and does not write to it.
    std::vector<char*> argv = {const_cast<char*>("tav")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    std::string problem;
    const std::optional<EntryCommand> command =
        ParseEntryCommand(static_cast<int>(argv.size()), argv.data(), &problem);
    // Rebuilds the command line for the failure messages, since the rows carry no names.
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    EXPECT_EQ(problem, c.problem) << "tav" << shown;
    ASSERT_EQ(command.has_value(), c.command) << "tav" << shown;
    // Skips the fields of refused rows, whose name is left empty whatever was typed.
    if (!command || !c.problem.empty()) continue;
    EXPECT_EQ(command->kind, c.kind) << "tav" << shown;
    EXPECT_EQ(command->name, c.name) << "tav" << shown;
    EXPECT_EQ(command->json, c.json) << "tav" << shown;
  }
}

TEST(LinuxEntry, AWrongUseOfACommandIsRefusedWithStatus64BeforeTheMachineStarts) {
  char* argv[] = {const_cast<char*>("tav"), const_cast<char*>("--check")};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::optional<EntryCommand> command;
  // The literal 64 pins the number that scripts see, whatever the constant in the code is called.
  EXPECT_EQ(AnswerBeforeStart(LinuxCommand::kTav, 2, argv, "", out, err, &command), 64);
  // The stream stands at its end after the write, and C requires a repositioning between writing
  // and reading.
  std::rewind(err);
  char line[200] = {};
  ASSERT_NE(std::fgets(line, sizeof line, err), nullptr);
  EXPECT_STREQ(line, "tav: --check needs the configuration's file name: tav --check NAME\n");
  std::fclose(out);
  std::fclose(err);

  // INSTALL has no such commands: its arguments stay its command tail.
  char* install[] = {const_cast<char*>("tav-install"), const_cast<char*>("--list")};
  // The refused call above left its --check in command, and the INSTALL path does not touch it, so
  // without the reset the last expectation would fail.
  command.reset();
  EXPECT_EQ(AnswerBeforeStart(LinuxCommand::kInstall, 2, install, "", stdout, stderr, &command),
            std::nullopt);
  EXPECT_FALSE(command.has_value());
}

// Options may be shortened to any prefix that names one, as getopt_long reads them; a word that
// names none is left for the parse to refuse, and the DOS program's tail is never touched.
TEST(LinuxEntry, AnOptionMayBeGivenByAPrefixOfItsName) {
  struct Case {
    std::vector<std::string> args, full;
  };
  // "--listing" stays because it is longer than "--list" and so no prefix of it; "/WORK --d" shows
  // that later arguments are expanded too.
  const std::vector<Case> cases = {
      {{"--act", "WORK", "--re"}, {"--activate", "WORK", "--restart"}},
      {{"--l", "--j"}, {"--list", "--json"}},
      {{"--che=WORK"}, {"--check=WORK"}},
      {{"--lsit"}, {"--lsit"}},
      {{"--listing"}, {"--listing"}},
      {{"/WORK", "--d"}, {"/WORK", "--diff"}},
      {{"--", "-x"}, {"--", "-x"}},
      {{"--vers"}, {"--version"}},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("tav")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    std::string problem;
    std::vector<std::string> words =
        FullOptionWords(static_cast<int>(argv.size()), argv.data(), &problem);
    EXPECT_EQ(problem, "");
    // Stops the test before erase(begin()), which is undefined on an empty vector.
    ASSERT_FALSE(words.empty());
    // Removes the program name, which the expected lists leave out.
    words.erase(words.begin());
    EXPECT_EQ(words, c.full) << c.args.front();
  }
  // The whole entry: a shortened command runs as the full one would.
  char* argv[] = {const_cast<char*>("tav"), const_cast<char*>("--che")};
  std::FILE* err = std::tmpfile();
  std::optional<EntryCommand> command;
  // "--che" reaches the parse as "--check", so the refusal names the full option and not the typed
  // one.
  EXPECT_EQ(AnswerBeforeStart(LinuxCommand::kTav, 2, argv, "", stdout, err, &command), 64);
  std::rewind(err);
  char line[200] = {};
  ASSERT_NE(std::fgets(line, sizeof line, err), nullptr);
  EXPECT_STREQ(line, "tav: --check needs the configuration's file name: tav --check NAME\n");
  std::fclose(err);
}

}  // namespace
}  // namespace bv
