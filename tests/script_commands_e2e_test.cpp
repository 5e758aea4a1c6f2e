// TAV's commands for scripts run as a script runs them: the real tav, no terminal, standard
// input from a file, on the demo machine (DEFAULT active in the root files, WORK whose network
// drivers are not on the drive, GAMES with the password "joystick").
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/config_entry.h"
#include "store/setup_record.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

class ScriptCommandsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-script");
    c_ = dir_ + "/m/c";
    ProgramRun made =
        RunWithoutTerminal(ShellQuote(BuildPath("make-demo-machine")) + " " +
                               ShellQuote(dir_ + "/m") + " " + ShellQuote(BuildPath("dist")),
                           dir_);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  // tav with the arguments, started in its home directory C:\TAV.
  ProgramRun Tav(const std::string& arguments, const std::optional<std::string>& input = {},
                 const std::string& directory = "") {
    // The arguments join the command line unquoted, so that one string can hold several; a word
    // with characters special to the shell has to be quoted by the caller.
    return RunWithoutTerminal(ShellQuote(BuildPath("tav")) + " " + arguments,
                              directory.empty() ? c_ + "/TAV" : directory,
                              {{"BOOTVANE_DRIVES", "C=" + c_}}, input);
  }

  // The separator is the same as in Stored, so a single comparison of the two results covers both
  // files byte for byte.
  std::string Root() {
    return ReadHostFile(c_ + "/AUTOEXEC.BAT") + "\n--\n" + ReadHostFile(c_ + "/CONFIG.SYS");
  }
  // n is the slot as two digits: Stored("GAMES", "03") joins GAMES.A03, the stored AUTOEXEC.BAT,
  // and GAMES.C03, the stored CONFIG.SYS.
  std::string Stored(const std::string& name, const std::string& n) {
    return ReadHostFile(c_ + "/TAV/" + name + ".A" + n) + "\n--\n" +
           ReadHostFile(c_ + "/TAV/" + name + ".C" + n);
  }

  std::string dir_, c_;
};

TEST_F(ScriptCommandsE2e, ActivateEndsWithAStatusAScriptCanTest) {
  struct Case {
    const char* name;
    std::string arguments;
    std::string input;
    int status;
    std::string err;
  };
  const std::string stored = Stored("DEFAULT", "01");
  // The refusals below are checked against this text, so the root has to hold DEFAULT before the
  // first of them runs.
  ASSERT_EQ(Root(), stored);
  // A configuration's name is taken in either case (games is reported as GAMES), but the password
  // is not: Joystick is refused where joystick is right.
  const std::vector<Case> refused = {
      {"no configuration of that name", "--activate NOSUCH", "", 65,
       "tav: no configuration NOSUCH in C:\\TAV (tav --list shows them)\n"},
      {"a wrong password", "--activate games", "Joystick\n", 77,
       "tav: the password for GAMES was refused\n"},
      {"no password at all", "--activate GAMES", "", 77,
       "tav: the password for GAMES was refused\n"},
      {"a name that cannot be a file name", "--activate ../WORK", "", 64,
       "tav: --activate: ../WORK is not a configuration's file name (a DOS name of 1 to 8 "
       "characters, as tav --list shows them)\n"},
      {"no name", "--activate", "", 64,
       "tav: --activate needs the configuration's file name: tav --activate NAME\n"},
  };
  const std::string cfg = ReadHostFile(c_ + "/TAV/TAV.CFG");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // An empty c.input still counts as an input given, so the case without a password meets the
    // end of standard input at once.
    const ProgramRun run = Tav(c.arguments, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Root(), stored);
    EXPECT_EQ(ReadHostFile(c_ + "/TAV/TAV.CFG"), cfg);
  }

  // Not installed: a drive that holds no TAV.CFG anywhere TAV looks.
  const std::string empty = dir_ + "/empty";
  std::filesystem::create_directory(empty);
  // Tav always maps C: to the demo machine, so this run sets up its own drive.
  ProgramRun run = RunWithoutTerminal(ShellQuote(BuildPath("tav")) + " --activate WORK", empty,
                                      {{"BOOTVANE_DRIVES", "C=" + empty}});
  EXPECT_EQ(run.status, 66);
  EXPECT_EQ(run.err,
            "tav: TAV is not installed here: no TAV.CFG in C:\\ or in a directory on "
            "PATH\n");

  // The right password from standard input: switched, warm restart.
  run = Tav("--activate GAMES", "joystick\n");
  // A successful switch does not end with 0: the status tells the script which restart to make, 80
  // for a warm one and 81, further down, for a cold one.
  EXPECT_EQ(run.status, 80) << run.err;
  EXPECT_EQ(run.out,
            "Copying C:\\TAV\\GAMES.A03 to C:\\AUTOEXEC.BAT\n"
            "Copying C:\\TAV\\GAMES.C03 to C:\\CONFIG.SYS\n"
            "Warm restart requested.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Root(), Stored("GAMES", "03"));
  // The copied files alone would not show that the record in TAV.CFG moved on to GAMES as well.
  EXPECT_EQ(ReadSetupFile(c_ + "/TAV/TAV.CFG").ActiveDescription(),
            "Games - Maximum Conventional Memory");

  // A cold restart, as TAV.CFG asks for it.
  SetupRecord setup = ReadSetupFile(c_ + "/TAV/TAV.CFG");
  // The record was read after the switch to GAMES, so only the restart mode changes; an older copy
  // written back would name DEFAULT as active while the root holds GAMES.
  setup.SetRebootMode("C");
  WriteHostFile(c_ + "/TAV/TAV.CFG", std::string(setup.bytes.begin(), setup.bytes.end()));
  run = Tav("--activate work");
  EXPECT_EQ(run.status, 81) << run.err;
  EXPECT_EQ(Root(), Stored("WORK", "02"));

  // The root files edited by hand: nothing is written, and /WORK keeps its status 0.
  WriteHostFile(c_ + "/CONFIG.SYS", "FILES=99\r\n");
  const std::string edited = Root();
  const std::string editedCfg = ReadHostFile(c_ + "/TAV/TAV.CFG");
  run = Tav("--activate DEFAULT");
  EXPECT_EQ(run.status, 67);
  EXPECT_EQ(run.err,
            "tav: C:\\TAV\\WORK.C02 Does Not Match C:\\CONFIG.SYS (start TAV to reconcile the "
            "root files; nothing was written)\n");
  EXPECT_EQ(Root(), edited);
  EXPECT_EQ(ReadHostFile(c_ + "/TAV/TAV.CFG"), editedCfg);
  // The slash form meets the same mismatch but reports it on standard output and ends with 0, so
  // its status alone does not tell a script that nothing was switched.
  run = Tav("/DEFAULT");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("C:\\TAV\\WORK.C02 Does Not Match C:\\CONFIG.SYS"), std::string::npos)
      << run.out;
  EXPECT_EQ(Root(), edited);
}

TEST_F(ScriptCommandsE2e, ListJsonIsParsedBackWithEveryField) {
  // A description with characters of the upper half, quotes, a backslash and a control byte.
  std::string list = ReadHostFile(c_ + "/TAV/TAV.DAT");
  ConfigEntry work;
  // TAV.DAT is a row of records of kConfigEntrySize bytes, so slot 2, WORK, starts one record in.
  std::copy_n(list.begin() + kConfigEntrySize, kConfigEntrySize, work.bytes.begin());
  // In the DOS code page 437 the bytes 81, AE and D9 are a u with two dots, a left guillemet and a
  // box corner; the listing must give them as U+00FC, U+00AB and U+2518.
  work.SetDescription("B\x81ro \"Netz\" C:\\NET \x01\xAE\xD9");
  std::copy(work.bytes.begin(), work.bytes.end(), list.begin() + kConfigEntrySize);
  WriteHostFile(c_ + "/TAV/TAV.DAT", list);

  const ProgramRun listed = Tav("--list --json");
  ASSERT_EQ(listed.status, 0) << listed.err;
  WriteHostFile(dir_ + "/list.json", listed.out);
  // Python's parser judges the JSON independently of the code that wrote it. ascii() turns
  // characters beyond ASCII into escapes, so the comparison does not depend on the locale, and
  // sorted(e) prints an entry's keys, so a key added or lost fails the test.
  const ProgramRun run = RunWithoutTerminal(
      "python3 -c 'import json, sys\n"
      "for e in json.load(open(sys.argv[1], encoding=\"utf-8\")):\n"
      "  a, c = e[\"autoexec\"], e[\"config\"]\n"
      "  print(e[\"slot\"], ascii(e[\"description\"]), e[\"fileName\"], e[\"hasPassword\"],"
      " e[\"active\"], a[\"name\"], a[\"path\"], a[\"size\"], a[\"date\"], a[\"time\"],"
      " c[\"name\"], c[\"size\"], sorted(e))' " +
          ShellQuote(dir_ + "/list.json"),
      dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string keys =
      "['active', 'autoexec', 'config', 'description', 'fileName', 'hasPassword', 'slot']";
  // Sizes are measured on the host, so the expected text follows the demo files when their
  // contents change; their date and time are fixed below.
  auto size = [this](const std::string& file) {
    return std::to_string(ReadHostFile(c_ + "/TAV/" + file).size());
  };
  // The description's backslash appears doubled because ascii() escapes it, while the path is
  // printed plainly with single ones.
  EXPECT_EQ(run.out,
            "1 'Default Configuration' DEFAULT False True DEFAULT.A01 C:\\TAV\\DEFAULT.A01 " +
                size("DEFAULT.A01") + " 03/12/94 10:20:30 DEFAULT.C01 " + size("DEFAULT.C01") +
                " " + keys + "\n" +
                "2 'B\\xfcro \"Netz\" C:\\\\NET \\x01\\xab\\u2518' WORK False False WORK.A02 "
                "C:\\TAV\\WORK.A02 " +
                size("WORK.A02") + " 03/12/94 10:20:30 WORK.C02 " + size("WORK.C02") + " " + keys +
                "\n" +
                "3 'Games - Maximum Conventional Memory' GAMES True False GAMES.A03 "
                "C:\\TAV\\GAMES.A03 " +
                size("GAMES.A03") + " 03/12/94 10:20:30 GAMES.C03 " + size("GAMES.C03") + " " +
                keys + "\n");
  // The password is never written.
  EXPECT_EQ(Tav("--list --json").out.find("joystick"), std::string::npos);
  EXPECT_EQ(Tav("--list").out.find("joystick"), std::string::npos);
}

TEST_F(ScriptCommandsE2e, DiffIsTheUnifiedDiffThatDiffWritesWithTheDosPathsAsLabels) {
  // Without a name the root files are compared with the active configuration, here DEFAULT, which
  // they equal.
  ProgramRun run = Tav("--diff");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");

  // The root files against WORK: the same hunks as GNU diff finds for the host files.
  run = Tav("--diff WORK");
  EXPECT_EQ(run.status, 1) << run.err;
  std::string expected;
  // tav writes the AUTOEXEC.BAT pair before the CONFIG.SYS pair, so the expected hunks are joined
  // in that order.
  for (const auto& [stored, root, dosStored, dosRoot] :
       {std::tuple{"TAV/WORK.A02", "AUTOEXEC.BAT", "C:\\TAV\\WORK.A02", "C:\\AUTOEXEC.BAT"},
        std::tuple{"TAV/WORK.C02", "CONFIG.SYS", "C:\\TAV\\WORK.C02", "C:\\CONFIG.SYS"}}) {
    // The DOS files end their lines with CR LF and tav's diff shows no CR, hence
    // --strip-trailing-cr. The labels replace the host paths and times that diff would put in its
    // header.
    const ProgramRun diff = RunWithoutTerminal(
        std::string("diff -u --strip-trailing-cr --label '") + dosStored + "' --label '" + dosRoot +
            "' " + ShellQuote(c_ + "/" + stored) + " " + ShellQuote(c_ + "/" + root),
        dir_);
    // Both pairs have to differ; an equal one would add nothing to the expected text and go
    // untested.
    EXPECT_EQ(diff.status, 1);
    expected += diff.out;
  }
  EXPECT_EQ(run.out, expected);

  // A root file edited by hand against the active configuration.
  WriteHostFile(c_ + "/CONFIG.SYS", ReadHostFile(c_ + "/CONFIG.SYS") + "DEVICE=C:\\NEW.SYS\r\n");
  run = Tav("--diff");
  EXPECT_EQ(run.status, 1);
  // The text before the first @@ is one header only: AUTOEXEC.BAT still matches, so it leaves no
  // trace in the output.
  EXPECT_EQ(run.out.substr(0, run.out.find("@@")),
            "--- C:\\TAV\\DEFAULT.C01\n+++ C:\\CONFIG.SYS\n");
  EXPECT_NE(run.out.find("\n+DEVICE=C:\\NEW.SYS\n"), std::string::npos) << run.out;
  // Every byte of a line arrives, a NUL and the upper half (in UTF-8) too.
  WriteHostFile(c_ + "/CONFIG.SYS", std::string("A\0B \x81\r\n", 7));
  run = Tav("--diff");
  // Nine bytes, for the same reason: the one DOS byte 81 has become two in UTF-8.
  EXPECT_NE(run.out.find(std::string("\n+A\0B \u00FC\n", 9)), std::string::npos) << run.out;
  EXPECT_EQ(Tav("--diff GAMES").status, 1);
  EXPECT_EQ(Tav("--diff NOSUCH").status, 65);
}

TEST_F(ScriptCommandsE2e, CheckNamesEveryMissingFileWithoutActivating) {
  const std::string root = Root();
  ProgramRun run = Tav("--check WORK");
  EXPECT_EQ(run.status, 1);
  // Each line gives the stored file, the line number, the line's text and the missing driver; the
  // switch /I:C:\NET is not reported as a file.
  EXPECT_EQ(run.out,
            "C:\\TAV\\WORK.C02:8: DEVICE=C:\\NET\\PROTMAN.DOS /I:C:\\NET: C:\\NET\\PROTMAN.DOS "
            "not found\n"
            "C:\\TAV\\WORK.C02:9: DEVICE=C:\\NET\\WORKGRP.SYS: C:\\NET\\WORKGRP.SYS not found\n");
  EXPECT_EQ(Tav("--check default").status, 0);
  // GAMES has a password, yet checking it needs none, since no input is given here.
  EXPECT_EQ(Tav("--check GAMES").status, 0);
  EXPECT_EQ(Root(), root);
}

// A damaged list file ends a command with the run-time error report, on standard error, so
// that what a script reads on standard output is never half an answer.
TEST_F(ScriptCommandsE2e, TheRunTimeErrorReportGoesToStandardError) {
  const std::string list = ReadHostFile(c_ + "/TAV/TAV.DAT");
  WriteHostFile(c_ + "/TAV/TAV.DAT", list.substr(0, 5 * kConfigEntrySize));
  const ProgramRun run = Tav("--list --json");
  // The run-time error of a command is one line with the DOS path and the error, and status 74
  // (never the DOS error number, which a script would take for one of the table's statuses).
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tav: reading C:\\TAV\\TAV.DAT: disk read error\n");
}

TEST_F(ScriptCommandsE2e, HelpNamesTheCommandsAndTheirStatuses) {
  const ProgramRun help = Tav("--help");
  // The spaces around the numbers keep a status from being found inside a longer number.
  for (const char* text : {"--list [--json]", "--diff [NAME]", "--check NAME", "--activate NAME",
                           "  65 ", "  66 ", "  67 ", "  75 ", "  77 ", "  1  "}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace bv::e2e
