// The host copies a host program gets of files inside a disk image. Which drive kind holds the
// files does not matter to the mechanism, so a host-directory drive is made to take the image's
// road here (TreatAsImageDrive) and the test reads the files on the host directly.
#include "host/process/host_copies.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/disk_fixture.h"
#include "host/process/program_end.h"
#include "host/process/program_start.h"

namespace bv {
namespace {

const std::string kStored = "REM Work / AUTOEXEC.BAT\r\nPATH C:\\DOS\r\n";

class HostCopiesTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    MakeHostDir("c/TAV");
    MakeHostDir("d");
    MakeHostDir("tmp");
    WriteHost("c/TAV/WORK.A02", kStored);
    // The copies' directories are made here, so the test sees every one that is left.
    const char* tmp = getenv("TMPDIR");
    savedTmp_ = tmp != nullptr ? tmp : "";
    hadTmp_ = tmp != nullptr;
    setenv("TMPDIR", Host("tmp").c_str(), 1);
    disk_ = std::make_unique<DosDisk>("C=" + Host("c") + ";D=" + Host("d"), Host("c/TAV"));
    TreatAsImageDrive(*disk_, 'C');
  }
  void TearDown() override {
    if (hadTmp_) {
      setenv("TMPDIR", savedTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    DiskTest::TearDown();
  }

  struct stat HostStat(const std::string& relative) const {
    struct stat st {};
    EXPECT_EQ(stat(Host(relative).c_str(), &st), 0) << relative;
    return st;
  }

  // What the program found when it started.
  struct Seen {
    std::vector<std::string> arguments;
    std::string directory;
    mode_t directoryMode = 0;
    std::string copy;  // the bytes of the copy the first argument names from the directory
  };
  // A program that notes what it finds, then does `act` in its directory.
  StartProgram Program(Seen* seen, const std::function<int(const std::string& directory)>& act) {
    return [seen, act](const std::vector<std::string>& arguments, const std::string& directory) {
      seen->arguments = arguments;
      seen->directory = directory;
      struct stat st {};
      if (stat(directory.c_str(), &st) == 0) seen->directoryMode = st.st_mode & 07777;
      if (!arguments.empty()) {
        const std::string path =
            arguments[0][0] == '/' ? arguments[0] : directory + "/" + arguments[0];
        std::ifstream in(path, std::ios::binary);
        seen->copy.assign(std::istreambuf_iterator<char>(in), {});
      }
      return act(directory);
    };
  }

  std::unique_ptr<DosDisk> disk_;
  std::string savedTmp_;
  bool hadTmp_ = false;
};

void Append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

// The editor of Alt-A in a home directory inside an image: it gets the stored file's bare name
// and starts among the copies; what it saved goes back as one replacement, and nothing else
// ever touches the file.
TEST_F(HostCopiesTest, TheEditorWorksOnACopyThatGoesBackWhenItChanged) {
  struct Case {
    std::string what;
    std::function<int(const std::string& directory)> act;
    int result;
    std::string after;  // what the stored file holds afterwards
  };
  const std::vector<Case> cases = {
      {"saved with a line more",
       [](const std::string& d) {
         Append(d + "/WORK.A02", "REM test\r\n");
         return 0;
       },
       0, kStored + "REM test\r\n"},
      {"left unchanged", [](const std::string&) { return 0; }, 0, kStored},
      {"saved unchanged under a new file (as vi does), with a backup beside it",
       [](const std::string& d) {
         Append(d + "/WORK.A02~", kStored);
         return rename((d + "/WORK.A02~").c_str(), (d + "/WORK.A02").c_str()) == 0 ? 0 : -1;
       },
       0, kStored},
      {"the copy deleted",
       [](const std::string& d) {
         unlink((d + "/WORK.A02").c_str());
         Append(d + "/.WORK.A02.swp", "swap");
         return 0;
       },
       0, kStored},
      {"not startable", [](const std::string&) { return 2; }, 2, kStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHost("c/TAV/WORK.A02", kStored);
    const struct stat before = HostStat("c/TAV/WORK.A02");
    Seen seen;
    EXPECT_EQ(RunOnHostCopies(*disk_, {"WORK.A02"}, Program(&seen, c.act)), c.result);
    EXPECT_EQ(seen.arguments, std::vector<std::string>{"WORK.A02"});
    EXPECT_EQ(seen.directory.rfind(Host("tmp/bootvane-"), 0), 0u) << seen.directory;
    EXPECT_EQ(seen.directoryMode, 0700u);
    EXPECT_EQ(seen.copy, kStored);
    EXPECT_EQ(ReadHost("c/TAV/WORK.A02"), c.after);
    const struct stat after = HostStat("c/TAV/WORK.A02");
    // Written back by a replacement (a new file renamed over it), or not touched at all.
    EXPECT_EQ(after.st_ino != before.st_ino, c.after != kStored);
    if (c.after == kStored) {
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }
    EXPECT_EQ(HostNames("tmp"), std::vector<std::string>{}) << "the copies' directory stays";
    EXPECT_EQ(HostNames("c/TAV"), std::vector<std::string>{"WORK.A02"});
  }
}

// The real start: a script that appends a line and fails; its exit status is not looked at.
TEST_F(HostCopiesTest, AProgramThatFailsAfterSavingHasItsSaveWrittenBack) {
  WriteHost("d/editor", "#!/bin/sh\nprintf 'REM from the editor\\r\\n' >> \"$1\"\nexit 3\n");
  chmod(Host("d/editor").c_str(), 0755);
  const int result =
      RunOnHostCopies(*disk_, {"WORK.A02"},
                      [&](const std::vector<std::string>& arguments, const std::string& directory) {
                        return SpawnAndWait(Host("d/editor"), arguments, directory);
                      });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadHost("c/TAV/WORK.A02"), kStored + "REM from the editor\r\n");
  EXPECT_EQ(HostNames("tmp"), std::vector<std::string>{});
}

// Where the copies stand when the current directory is not inside an image, or the program is
// named no file: the cache program.
TEST_F(HostCopiesTest, WhereTheProgramStartsAndWhatItIsNamed) {
  WriteHost("c/WORK.A02", "root copy");
  WriteHost("c/TAV/-SX.A03", "a name that looks like an option");
  struct Case {
    std::string what;
    std::string current;
    std::vector<std::string> words;
    bool amongCopies;  // started in the copies' directory, else in the current host directory
    std::vector<std::string> arguments;  // "@" stands for the copies' directory
  };
  const std::vector<Case> cases = {
      {"the cache program inside an image", "C:\\TAV", {"/F", "/Q"}, true, {"/F", "/Q"}},
      {"a file of an image named from a directory drive",
       "D:\\",
       {"-q", "C:\\TAV\\WORK.A02"},
       false,
       {"-q", "@/WORK.A02"}},
      {"two files of one name",
       "C:\\TAV",
       {"WORK.A02", "C:\\WORK.A02"},
       true,
       {"WORK.A02", "@/2/WORK.A02"}},
      // As Host::RunProgramOnFile gives such a name: an absolute path is no option either.
      {"a name beginning with -", "C:\\TAV", {"./-SX.A03"}, true, {"@/-SX.A03"}},
      {"a directory drive alone", "D:\\", {"D:\\X.TXT", "x"}, false, {"D:\\X.TXT", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(disk_->ChangeDirectory(c.current), 0);
    Seen seen;
    std::vector<std::string> copies;
    RunOnHostCopies(*disk_, c.words, Program(&seen, [&](const std::string&) {
      copies = HostNames("tmp");
      return 0;
    }));
    std::string area = copies.empty() ? "" : Host("tmp/" + copies.front());
    EXPECT_EQ(copies.size(), c.amongCopies || c.arguments != c.words ? 1u : 0u);
    EXPECT_EQ(seen.directory, c.amongCopies ? area : Host(c.current[0] == 'D' ? "d" : "c/TAV"));
    std::vector<std::string> expected;
    for (const std::string& a : c.arguments)
      expected.push_back(a[0] == '@' ? area + a.substr(1) : a);
    EXPECT_EQ(seen.arguments, expected);
    EXPECT_EQ(HostNames("tmp"), std::vector<std::string>{});
  }
  EXPECT_EQ(ReadHost("c/WORK.A02"), "root copy");
}

// A save that cannot be written back ends in the run-time error report, with the stored file
// whole and the edited copy kept where the report says.
TEST_F(HostCopiesTest, ACopyThatCannotGoBackIsKeptAndNamed) {
  FailNthFileOperation(*disk_, 1, FileStep::kFirstWrite);
  std::string directory;
  try {
    RunOnHostCopies(*disk_, {"WORK.A02"},
                    [&](const std::vector<std::string>&, const std::string& d) {
                      directory = d;
                      Append(d + "/WORK.A02", "REM kept\r\n");
                      return 0;
                    });
    ADD_FAILURE() << "the failed write-back was not reported";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.number, 101);
    EXPECT_EQ(failure.detail,
              "writing C:\\TAV\\WORK.A02: disk write error (the edited copy stays in " + directory +
                  "/WORK.A02)");
  }
  EXPECT_EQ(ReadHost("c/TAV/WORK.A02"), kStored);
  EXPECT_EQ(HostNames("c/TAV"), std::vector<std::string>{"WORK.A02"});
  std::ifstream kept(directory + "/WORK.A02", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), kStored + "REM kept\r\n");
}

// A TERM that comes while the program runs arrives once the copy is back and the directory gone.
bool gTermArrived = false;
bool gDirectoryGoneThen = false;
std::string gDirectory;
void NoteTerm(int) {
  gTermArrived = true;
  gDirectoryGoneThen = access(gDirectory.c_str(), F_OK) != 0;
}

TEST_F(HostCopiesTest, AnEndingSignalWaitsUntilTheCopiesAreGone) {
  struct sigaction note = {}, before = {};
  note.sa_handler = NoteTerm;
  sigemptyset(&note.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &note, &before), 0);
  gTermArrived = false;
  RunOnHostCopies(*disk_, {"WORK.A02"}, [&](const std::vector<std::string>&, const std::string& d) {
    gDirectory = d;
    Append(d + "/WORK.A02", "REM signal\r\n");
    kill(getpid(), SIGTERM);
    EXPECT_FALSE(gTermArrived) << "arrived while the program ran";
    return 0;
  });
  sigaction(SIGTERM, &before, nullptr);
  EXPECT_TRUE(gTermArrived);
  EXPECT_TRUE(gDirectoryGoneThen);
  EXPECT_EQ(ReadHost("c/TAV/WORK.A02"), kStored + "REM signal\r\n");
}

// What the program finds and does to a copy: bytes changed in place without the length
// changing (within the same second) go back; a read-only stored file's copy is 0400 as the
// program sees it, so an editor shows it read-only; a file of the image named from a
// directory drive holds the ending signals while the program runs, as one named from inside.
TEST_F(HostCopiesTest, EditsOfTheSameLengthGoBackAndAReadOnlyFileGivesAReadOnlyCopy) {
  // Same length, one byte changed, written in place.
  {
    std::string changed = kStored;
    changed[4] = 'w';
    RunOnHostCopies(
        *disk_, {"WORK.A02"}, [&](const std::vector<std::string>&, const std::string& d) {
          std::fstream f(d + "/WORK.A02", std::ios::binary | std::ios::in | std::ios::out);
          f.seekp(4);
          f.put('w');
          return f.good() ? 0 : -1;
        });
    EXPECT_EQ(ReadHost("c/TAV/WORK.A02"), changed);
    WriteHost("c/TAV/WORK.A02", kStored);
  }
  // Read-only: the mode from inside the program, since a test run by root may write anyway.
  {
    ASSERT_EQ(chmod(Host("c/TAV/WORK.A02").c_str(), 0444), 0);
    mode_t seen = 0;
    RunOnHostCopies(*disk_, {"WORK.A02"},
                    [&](const std::vector<std::string>& arguments, const std::string& d) {
                      struct stat st {};
                      if (stat((d + "/" + arguments[0]).c_str(), &st) == 0) seen = st.st_mode;
                      return 0;
                    });
    EXPECT_EQ(seen & 07777, 0400u);
    EXPECT_EQ(ReadHost("c/TAV/WORK.A02"), kStored);
    ASSERT_EQ(chmod(Host("c/TAV/WORK.A02").c_str(), 0644), 0);
  }
  // From the directory drive D:, the signals wait as from inside the image.
  {
    ASSERT_EQ(disk_->ChangeDirectory("D:\\"), 0);
    struct sigaction note = {}, before = {};
    note.sa_handler = NoteTerm;
    sigemptyset(&note.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &note, &before), 0);
    gTermArrived = false;
    RunOnHostCopies(*disk_, {"C:\\TAV\\WORK.A02"},
                    [&](const std::vector<std::string>& arguments, const std::string&) {
                      gDirectory = arguments[0].substr(0, arguments[0].rfind('/'));
                      Append(arguments[0], "REM from D:\r\n");
                      kill(getpid(), SIGTERM);
                      EXPECT_FALSE(gTermArrived) << "arrived while the program ran";
                      return 0;
                    });
    sigaction(SIGTERM, &before, nullptr);
    EXPECT_TRUE(gTermArrived);
    EXPECT_TRUE(gDirectoryGoneThen);
    EXPECT_EQ(ReadHost("c/TAV/WORK.A02"), kStored + "REM from D:\r\n");
  }
  EXPECT_EQ(HostNames("tmp"), std::vector<std::string>{});
}

}  // namespace
}  // namespace bv
