// The commands for scripts run as a whole program on the virtual machine: drive C: is a
// temporary directory holding TAV in C:\TAV, with configurations made by each test.
#include "linux_commands/entry_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/run_end_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

using TextLines = std::vector<std::string>;

// Runs a command inside the test process and keeps how it ended and what it wrote on each stream.
// A test adds its configurations and changes the setup record in memory first; Command then puts
// them on disk and runs. A test that has altered the store's files itself calls WriteStore
// beforehand and passes false for writeStore, so that its changes stand.
class EntryCommandsTest : public TavMachine {
 protected:
  struct Result {
    End end = End::None;
    int status = -1;  // the exit status, or the run-time error number
    // Tells a cold restart from a warm one, so it matters only when the end is a restart.
    bool cold = false;
    TextLines out, err;
  };

  // Writes the store (unless told not to) and runs the command to its end.
  Result Command(EntryCommandKind kind, const std::string& name = "", bool json = false,
                 bool writeStore = true) {
    if (writeStore) WriteStore();
    // Cleared so that a test running several commands sees only the lines of the last one. Prompts
    // and program starts are not cleared here.
    host().outputLines.clear();
    host().errorLines.clear();
    Result r;
    // A new Tav for each run, as a new start of the program would have: what one command leaves
    // for the next is on the disk or in the host.
    Tav tav(host());
    const EntryCommand command{kind, name, json};
    // The command never returns, so its end arrives as an exception, which is caught here and made
    // a value the tests can compare.
    const RunEnd ended = CatchRunEnd([&] { RunEntryCommand(tav, command); }, disk());
    r.end = ended.kind;
    r.status = ended.exitCode;
    r.cold = ended.cold;
    r.out = host().outputLines;
    r.err = host().errorLines;
    return r;
  }

  // DEFAULT (slot 1) active in the root files, WORK (slot 2), a deleted OLD (slot 3).
  void ThreeConfigurations(const std::string& workPassword = "") {
    AddEntry(1, "Default", "DEFAULT");
    AddEntry(2, "Work", "WORK", workPassword, StoredDay(7));
    // The empty description is what makes slot 3 a deleted one; its record still holds the file
    // name OLD, which no command may find.
    AddEntry(3, "", "OLD");
    MakeActive(1);
  }

  // The temporary directory is drive C:, so "TAV/WORK.C02" here is C:\TAV\WORK.C02 for the
  // program.
  std::string HostPath(const std::string& relative) { return hostDir() + "/" + relative; }
};

// One table for the switches that succeed and those refused. A success ends in a restart with both
// root files replaced; a refusal ends with its status, one line on standard error and an untouched
// disk.
TEST_F(EntryCommandsTest, ActivateEndsWithAStatusForEachOutcome) {
  struct Case {
    const char* name;
    std::string password;                    // WORK's
    std::function<void(TavMachine&)> setUp;  // after the three configurations
    std::string keys;                        // standard input
    std::string given;                       // NAME
    End end;
    int status;  // for End::Program
    bool cold;   // for End::Restart
    TextLines err;
  };
  // The status 0 of the restart cases is only a filler and is not compared. Letter case counts
  // differently for the two inputs: the NAME "work" finds WORK, but the password "secret" does not
  // open a configuration protected with "Secret".
  const std::vector<Case> cases = {
      {"switched, warm restart", "", {}, "", "work", End::Restart, 0, false, {}},
      {"switched, cold restart",
       "",
       [](TavMachine& m) { m.setup().SetRebootMode("C"); },
       "",
       "WORK",
       End::Restart,
       0,
       true,
       {}},
      {"the password from standard input",
       "Secret",
       {},
       "Secret\r",
       "WORK",
       End::Restart,
       0,
       false,
       {}},
      {"a wrong password",
       "Secret",
       {},
       "secret\r",
       "WORK",
       End::Program,
       77,
       false,
       {"tav: the password for WORK was refused"}},
      {"no password before the end of input",
       "Secret",
       {},
       "\x1B",
       "WORK",
       End::Program,
       77,
       false,
       {"tav: the password for WORK was refused"}},
      {"no configuration of that name",
       "",
       {},
       "",
       "GAMES",
       End::Program,
       65,
       false,
       {"tav: no configuration GAMES in C:\\TAV (tav --list shows them)"}},
      {"a deleted configuration",
       "",
       {},
       "",
       "OLD",
       End::Program,
       65,
       false,
       {"tav: no configuration OLD in C:\\TAV (tav --list shows them)"}},
      {"the root AUTOEXEC.BAT edited by hand",
       "",
       [](TavMachine& m) { m.EditRootByHand("AUTOEXEC.BAT"); },
       "",
       "WORK",
       End::Program,
       67,
       false,
       {"tav: C:\\TAV\\DEFAULT.A01 Does Not Match C:\\AUTOEXEC.BAT (start TAV to reconcile the "
        "root files; nothing was written)"}},
      {"both root files edited by hand",
       "",
       [](TavMachine& m) {
         // With both files edited, the refusal still takes one line: AUTOEXEC.BAT first, then
         // CONFIG.SYS, joined by a semicolon.
         m.EditRootByHand("AUTOEXEC.BAT");
         m.EditRootByHand("CONFIG.SYS");
       },
       "",
       "WORK",
       End::Program,
       67,
       false,
       {"tav: C:\\TAV\\DEFAULT.A01 Does Not Match C:\\AUTOEXEC.BAT; C:\\TAV\\DEFAULT.C01 Does "
        "Not Match C:\\CONFIG.SYS (start TAV to reconcile the root files; nothing was "
        "written)"}},
      {"a name longer than a file name",
       "",
       {},
       "",
       "WORKSTATION",
       End::Program,
       64,
       false,
       {"tav: --activate: WORKSTATION is not a configuration's file name (a DOS name of 1 to 8 "
        "characters, as tav --list shows them)"}},
      {"a path for a name",
       "",
       {},
       "",
       "..\\WORK",
       End::Program,
       64,
       false,
       {"tav: --activate: ..\\WORK is not a configuration's file name (a DOS name of 1 to 8 "
        "characters, as tav --list shows them)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh machine: after a successful switch WORK would be the active
    // configuration, and the next case expects DEFAULT.
    Restart();
    ThreeConfigurations(c.password);
    // Comes after the configurations exist and before WriteStore, because a case may edit the root
    // files they made or change the setup record that is about to be written.
    if (c.setUp) c.setUp(*this);
    host().PushKeys(c.keys);
    WriteStore();
    // Taken once the store is on disk. Command is then told not to write it again, so a difference
    // from this snapshot can only come from the command.
    const auto before = MachineFiles({});
    const Result r = Command(EntryCommandKind::kActivate, c.given, false, false);
    // Asserted, not merely expected: the checks below differ by the kind of end and would mislead
    // after a wrong one.
    ASSERT_EQ(r.end, c.end);
    EXPECT_EQ(r.err, c.err);
    if (c.end == End::Program) {
      EXPECT_EQ(r.status, c.status);
      EXPECT_TRUE(r.out.empty());
      EXPECT_EQ(MachineFiles({}), before) << "a refused activation writes nothing";
      continue;
    }
    EXPECT_EQ(r.cold, c.cold);
    EXPECT_EQ(r.out, (TextLines{"Copying C:\\TAV\\WORK.A02 to C:\\AUTOEXEC.BAT",
                                "Copying C:\\TAV\\WORK.C02 to C:\\CONFIG.SYS"}));
    EXPECT_EQ(e2e::ReadHostFile(HostPath("AUTOEXEC.BAT")),
              e2e::ReadHostFile(HostPath("TAV/WORK.A02")));
    EXPECT_EQ(e2e::ReadHostFile(HostPath("CONFIG.SYS")),
              e2e::ReadHostFile(HostPath("TAV/WORK.C02")));
    // SetupOnDisk shows what the command saved, whereas setup() is the test's own record from
    // before the run. Slot 2 gives the extension A02.
    EXPECT_EQ(SetupOnDisk().ActiveDescription(), "Work");
    EXPECT_EQ(SetupOnDisk().ActiveAutoexecExt(), "A02");
    EXPECT_EQ(SetupOnDisk().RunCount(), setup().RunCount()) << "not an interactive start";
    // Without a password nothing is asked. With one, the prompt is followed by a line end, and the
    // typed password appears in neither.
    EXPECT_EQ(host().prompts,
              c.password.empty() ? TextLines{} : (TextLines{"Password for WORK: ", "\n"}));
  }
}

TEST_F(EntryCommandsTest, ActivateWithoutAnInstallationWritesNothing) {
  ThreeConfigurations();
  WriteStore();
  std::filesystem::remove(HostPath("TAV/TAV.CFG"));
  const auto before = MachineFiles({});
  // Writing the store again here would bring back the TAV.CFG just removed, so the last argument
  // must be false.
  const Result r = Command(EntryCommandKind::kActivate, "WORK", false, false);
  ASSERT_EQ(r.end, End::Program);
  // The number itself is compared, as a script would see it, so a changed constant shows up as a
  // failure.
  EXPECT_EQ(r.status, 66);
  EXPECT_EQ(r.err, (TextLines{"tav: TAV is not installed here: no TAV.CFG in C:\\TAV or in a "
                              "directory on PATH"}));
  EXPECT_EQ(MachineFiles({}), before);
}

TEST_F(EntryCommandsTest, ActivateTellsACacheProgramThatCannotStartAndRestartsWithoutWaiting) {
  ThreeConfigurations();
  setup().SetUsingCache("Y");
  setup().SetCacheFileName("C:\\CACHE\\FLUSH.EXE");
  setup().SetCacheFlushCommand("/F");
  // The cache program's start is made to fail with DOS error 2, which the expected message below
  // reports as File Not Found.
  host().SetProgramResult(2);
  const Result r = Command(EntryCommandKind::kActivate, "WORK");
  ASSERT_EQ(r.end, End::Restart);  // no key was read: the script holds none
  EXPECT_EQ(r.err, (TextLines{"tav: Error In Flushing Cache: DOS Error #2 - File Not Found. "
                              "(C:\\CACHE\\FLUSH.EXE)"}));
  // One start only: the failure is told on standard error, the start is not tried again, and the
  // switch to WORK is still completed.
  ASSERT_EQ(host().programStarts.size(), 1u);
  EXPECT_EQ(host().programStarts[0].tail, "/F");
  EXPECT_EQ(SetupOnDisk().ActiveDescription(), "Work");
}

TEST_F(EntryCommandsTest, ListShowsTheUsedSlotsInSlotOrderWithoutThePasswords) {
  // Slots 2 and 5 leave gaps that must not be listed. The two entries bear different times, 09:07
  // and 09:05, so a time taken from the wrong slot would show.
  AddEntry(2, "Work", "WORK", "Secret", StoredDay(7));
  AddEntry(5, "Default", "DEFAULT");
  MakeActive(5);
  // A stored file that is gone is no error for the list: the plain form shows dashes for its size,
  // date and time, the JSON form null, and the status stays 0.
  std::filesystem::remove(HostPath("TAV/WORK.C02"));
  const Result plain = Command(EntryCommandKind::kList);
  ASSERT_EQ(plain.end, End::Program);
  EXPECT_EQ(plain.status, 0);
  // Sizes are taken from the files themselves, so the expected lines hold whatever text the
  // fixture writes into them.
  const std::string a2 = std::to_string(std::filesystem::file_size(HostPath("TAV/WORK.A02")));
  const std::string a5 = std::to_string(std::filesystem::file_size(HostPath("TAV/DEFAULT.A05")));
  const std::string c5 = std::to_string(std::filesystem::file_size(HostPath("TAV/DEFAULT.C05")));
  // Pads on the left to ten columns: "47" gets eight spaces. The subtraction is unsigned, so n
  // must not be longer than ten characters.
  auto size = [](const std::string& n) { return std::string(10 - n.size(), ' ') + n; };
  EXPECT_EQ(plain.out,
            (TextLines{"SLOT NAME     PASSWORD ACTIVE AUTOEXEC           SIZE DATE     TIME     "
                       "CONFIG             SIZE DATE     TIME     DESCRIPTION",
                       "   2 WORK     yes      no     WORK.A02     " + size(a2) +
                           " 01/03/92 09:07:04 WORK.C02              - -        -        Work",
                       "   5 DEFAULT  no       yes    DEFAULT.A05  " + size(a5) +
                           " 01/03/92 09:05:04 DEFAULT.C05  " + size(c5) +
                           " 01/03/92 09:05:06 Default"}));
  for (const std::string& line : plain.out) EXPECT_EQ(line.find("Secret"), std::string::npos);

  const Result json = Command(EntryCommandKind::kList, "", true);
  EXPECT_EQ(json.status, 0);
  // One line for each configuration between the brackets, with a comma after every object but the
  // last. Each backslash of a DOS path is doubled in the JSON and doubled again in these literals.
  EXPECT_EQ(
      json.out,
      (TextLines{"[",
                 "  {\"slot\": 2, \"description\": \"Work\", \"fileName\": \"WORK\", "
                 "\"autoexec\": {\"name\": \"WORK.A02\", \"path\": \"C:\\\\TAV\\\\WORK.A02\", "
                 "\"size\": " +
                     a2 +
                     ", \"date\": \"01/03/92\", \"time\": \"09:07:04\", \"stamp\": "
                     "\"1992-01-03T09:07:04\"}, \"config\": {\"name\": "
                     "\"WORK.C02\", \"path\": \"C:\\\\TAV\\\\WORK.C02\", \"size\": null, "
                     "\"date\": null, \"time\": null, \"stamp\": null}, \"hasPassword\": true, "
                     "\"active\": "
                     "false},",
                 "  {\"slot\": 5, \"description\": \"Default\", \"fileName\": \"DEFAULT\", "
                 "\"autoexec\": {\"name\": \"DEFAULT.A05\", \"path\": "
                 "\"C:\\\\TAV\\\\DEFAULT.A05\", \"size\": " +
                     a5 +
                     ", \"date\": \"01/03/92\", \"time\": \"09:05:04\", \"stamp\": "
                     "\"1992-01-03T09:05:04\"}, \"config\": {\"name\": "
                     "\"DEFAULT.C05\", \"path\": \"C:\\\\TAV\\\\DEFAULT.C05\", \"size\": " +
                     c5 +
                     ", \"date\": \"01/03/92\", \"time\": \"09:05:06\", \"stamp\": "
                     "\"1992-01-03T09:05:06\"}, \"hasPassword\": "
                     "false, \"active\": true}",
                 "]"}));
}

// The store files are made read-only after WriteStore, so each Command here passes false: writing
// the store again would meet the read-only files.
TEST_F(EntryCommandsTest, TheCommandsThatOnlyLookReadReadOnlyStoreFiles) {
  ThreeConfigurations();
  WriteStore();
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\TAV\\TAV.CFG"), 0);
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\TAV\\TAV.DAT"), 0);
  const auto before = MachineFiles({});
  // Three lines are the heading, DEFAULT and WORK; the deleted OLD is not listed.
  EXPECT_EQ(Command(EntryCommandKind::kList, "", false, false).out.size(), 3u);
  EXPECT_EQ(Command(EntryCommandKind::kDiff, "", false, false).status, 0);
  EXPECT_EQ(Command(EntryCommandKind::kCheck, "WORK", false, false).status, 0);
  EXPECT_EQ(MachineFiles({}), before);
  // Activating writes TAV.CFG: a read-only one is refused as DOS refuses it, with the status of
  // a home that cannot be written.
  const Result r = Command(EntryCommandKind::kActivate, "WORK", false, false);
  EXPECT_EQ(r.end, End::Program);
  EXPECT_EQ(r.status, kCannotWriteStatus);
  // Only the number of lines is fixed here, not the wording.
  ASSERT_EQ(r.err.size(), 1u);
  EXPECT_EQ(MachineFiles({}), before);
}

TEST_F(EntryCommandsTest, ListEscapesEveryByteJsonMustEscape) {
  // The length 13 counts the bytes after the escapes are resolved: "Men", 0x81, a space, the five
  // of "A\B" with its quotes, a tab, 0x01 and 0x7F.
  AddEntry(1, std::string("Men\x81 \"A\\B\"\t\x01\x7F", 13), "MENU");
  const Result json = Command(EntryCommandKind::kList, "", true);
  ASSERT_EQ(json.out.size(), 3u);
  EXPECT_NE(json.out[1].find("\"description\": \"Men\x81 \\\"A\\\\B\\\"\\t\\u0001\x7F\""),
            std::string::npos)
      << json.out[1];
  Restart();
  // A store with no configurations gives the whole array on one line, not a bracket on each of
  // two.
  EXPECT_EQ(Command(EntryCommandKind::kList, "", true).out, TextLines{"[]"});
}

TEST_F(EntryCommandsTest, DiffComparesTheRootFilesWithAStoredPair) {
  ThreeConfigurations();
  // Equal: the active configuration is in the root.
  Result r = Command(EntryCommandKind::kDiff);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.empty());

  // WORK against the root: both parts differ, the header line too.
  r = Command(EntryCommandKind::kDiff, "work");
  EXPECT_EQ(r.status, 1);
  // The stored file is the old side, so WORK's lines carry the minus and the root's the plus. Each
  // part has its own pair of label lines, AUTOEXEC.BAT first.
  EXPECT_EQ(r.out, (TextLines{"--- C:\\TAV\\WORK.A02", "+++ C:\\AUTOEXEC.BAT", "@@ -1,2 +1,2 @@",
                              "-REM Work / AUTOEXEC.BAT", "-PATH C:\\DOS;C:\\WORK",
                              "+REM Default / AUTOEXEC.BAT", "+PATH C:\\DOS;C:\\DEFAULT",
                              "--- C:\\TAV\\WORK.C02", "+++ C:\\CONFIG.SYS", "@@ -1,2 +1,2 @@",
                              "-REM Work / CONFIG.SYS", "-FILES=22", "+REM Default / CONFIG.SYS",
                              "+FILES=21"}));

  // The active configuration with its root CONFIG.SYS edited and AUTOEXEC.BAT gone.
  WriteStored("C:\\CONFIG.SYS", {"REM Default / CONFIG.SYS", "FILES=21", "BUFFERS=30"},
              StoredDay());
  std::filesystem::remove(HostPath("AUTOEXEC.BAT"));
  r = Command(EntryCommandKind::kDiff);
  EXPECT_EQ(r.status, 1);
  // The missing root file counts as empty, hence +0,0 and both stored lines removed. In CONFIG.SYS
  // two lines agree and one is added, so two old lines stand against three new ones.
  EXPECT_EQ(r.out, (TextLines{"--- C:\\TAV\\DEFAULT.A01", "+++ C:\\AUTOEXEC.BAT", "@@ -1,2 +0,0 @@",
                              "-REM Default / AUTOEXEC.BAT", "-PATH C:\\DOS;C:\\DEFAULT",
                              "--- C:\\TAV\\DEFAULT.C01", "+++ C:\\CONFIG.SYS", "@@ -1,2 +1,3 @@",
                              " REM Default / CONFIG.SYS", " FILES=21", "+BUFFERS=30"}));

  r = Command(EntryCommandKind::kDiff, "GAMES");
  EXPECT_EQ(r.status, 65);
  // Changes the record in memory only; the next Command writes it to TAV.CFG before it runs.
  setup().SetActiveDescription("Deleted long ago");
  r = Command(EntryCommandKind::kDiff);
  EXPECT_EQ(r.status, 65);
  EXPECT_EQ(r.err,
            (TextLines{"tav: --diff: no configuration is active (TAV.CFG names none that the "
                       "list holds); give a NAME"}));
}

TEST_F(EntryCommandsTest, CheckReportsEachMissingFileWithItsStoredFileAndLine) {
  ThreeConfigurations();
  std::filesystem::create_directories(HostPath("DOS"));
  // Empty files are enough, since the check asks whether a file is there and not what it holds.
  e2e::WriteHostFile(HostPath("DOS/HIMEM.SYS"), "");
  e2e::WriteHostFile(HostPath("DOS/MOUSE.COM"), "");
  // Only the EMM386.EXE line is expected in the report: HIMEM.SYS exists, and the line with
  // %CONFIG% must pass without one.
  WriteStored("C:\\TAV\\WORK.C02",
              {"REM Work / CONFIG.SYS", "DEVICE=C:\\DOS\\HIMEM.SYS", "DEVICE=C:\\DOS\\EMM386.EXE",
               "DEVICE=%CONFIG%\\NET.SYS"},
              StoredDay());
  // MOUSE is found as C:\DOS\MOUSE.COM through the PATH line above it, while NET matches nothing
  // yet.
  WriteStored("C:\\TAV\\WORK.A02",
              {"REM Work / AUTOEXEC.BAT", "PATH C:\\DOS", "LH MOUSE", "NET START"}, StoredDay());
  Result r = Command(EntryCommandKind::kCheck, "work");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            (TextLines{"C:\\TAV\\WORK.C02:3: DEVICE=C:\\DOS\\EMM386.EXE: C:\\DOS\\EMM386.EXE "
                       "not found",
                       "C:\\TAV\\WORK.A02:4: NET START: NET not found in C:\\ or along PATH "
                       "C:\\DOS"}));

  e2e::WriteHostFile(HostPath("DOS/EMM386.EXE"), "");
  // A batch file satisfies the bare name NET as well as a program would.
  e2e::WriteHostFile(HostPath("DOS/NET.BAT"), "");
  r = Command(EntryCommandKind::kCheck, "WORK");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.empty());

  // With the stored file itself gone, the report has one line without a line number, and WORK.A02,
  // now complete, adds nothing.
  std::filesystem::remove(HostPath("TAV/WORK.C02"));
  r = Command(EntryCommandKind::kCheck, "WORK");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, (TextLines{"C:\\TAV\\WORK.C02: C:\\TAV\\WORK.C02 not found"}));
  EXPECT_EQ(Command(EntryCommandKind::kCheck, "GAMES").status, 65);
}

// --check through the machine's own disk, one AUTOEXEC.BAT line a case: what it finds missing,
// "" when the line is right or cannot be judged.
TEST_F(EntryCommandsTest, CheckJudgesEachProgramFormThroughTheDisk) {
  ThreeConfigurations();
  // Only C:\DOS is made. C:\TOOLS does not exist, so the programs looked for there count as
  // missing.
  std::filesystem::create_directories(HostPath("DOS"));
  e2e::WriteHostFile(HostPath("DOS/MOUSE.COM"), "");
  struct Form {
    const char* what;
    std::string line;
    std::string missing;
  };
  const std::string along = " not found in C:\\ or along PATH C:\\DOS";
  const Form forms[] = {
      {"a program on a drive the machine has not mapped", "Q:\\TOOLS\\X.EXE", ""},
      {"a program on a mapped drive", "C:\\TOOLS\\X.EXE", "C:\\TOOLS\\X.EXE not found"},
      {"a final point: no extension, found along PATH", "MOUSE.", ""},
      {"a final point: no extension, not found", "GONE.", "GONE." + along},
      {"the program found along PATH", "LH MOUSE /Y", ""},
      {"a replaceable parameter", "%9", ""},
      {"a replaceable parameter in the path", "%9\\X.EXE", ""},
      {"a parameter beside a variable the file set", "%TOOLS%\\%9.EXE", ""},
      {"a variable the file set", "%TOOLS%\\Y.EXE", "C:\\TOOLS\\Y.EXE not found"},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    WriteStored("C:\\TAV\\WORK.A02",
                {"REM Work / AUTOEXEC.BAT", "PATH C:\\DOS", "SET TOOLS=C:\\TOOLS", f.line},
                StoredDay());
    const Result r = Command(EntryCommandKind::kCheck, "WORK");
    if (f.missing.empty()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, TextLines{});
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, TextLines{"C:\\TAV\\WORK.A02:4: " + f.line + ": " + f.missing});
    }
  }
}

// --diff without a NAME compares with the configuration TAV.CFG names; a name the list does not
// hold is refused, never taken for a free slot's empty description.
TEST_F(EntryCommandsTest, DiffWithoutANameRefusesAnActiveNameTheListDoesNotHold) {
  // Three names that lead to no used slot: none at all, a description nobody has, and OLD, which
  // is the file name of the deleted slot and not a description. The empty one matters because slot
  // 3 has an empty description too.
  for (const std::string active : {"", "Deleted long ago", "OLD"}) {
    SCOPED_TRACE(active);
    Restart();
    ThreeConfigurations();
    // Must follow ThreeConfigurations, which makes DEFAULT active and would overwrite this name.
    setup().SetActiveDescription(active);
    const Result r = Command(EntryCommandKind::kDiff);
    EXPECT_EQ(r.status, 65);
    EXPECT_EQ(r.out, TextLines{});
    EXPECT_EQ(r.err, (TextLines{"tav: --diff: no configuration is active (TAV.CFG names none "
                                "that the list holds); give a NAME"}));
  }
}

}  // namespace
}  // namespace bv
