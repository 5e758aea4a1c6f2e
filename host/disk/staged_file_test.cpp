#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/disk_fixture.h"
#include "host/disk/dos_disk.h"

namespace bv {
namespace {

class StagedFileTest : public TwoDriveDiskTest {
 protected:
  struct timespec HostTime(const std::string& relative) const {
    struct stat st {};
    stat(Host(relative).c_str(), &st);
    return st.st_mtim;
  }
  void SetHostTime(const std::string& relative, time_t seconds) const {
    struct timespec times[2] = {{seconds, 5}, {seconds, 5}};
    utimensat(AT_FDCWD, Host(relative).c_str(), times, 0);
  }
};

// The pair of the root: both are staged before either is renamed. Every write, sync, close
// and rename of that is failed once in turn; each time both files end as they were, and
// no temporary file is left. The last step is the sync of the directory, after both renames:
// failed, it leaves the new pair in place, as it must, since nothing could be put back.
TEST_F(StagedFileTest, APairIsReplacedWhollyOrNotAtAll) {
  WriteHost("c/AUTOEXEC.BAT", "old autoexec");
  WriteHost("c/config.sys", "old config");
  chmod(Host("c/config.sys").c_str(), 0640);
  SetHostTime("c/AUTOEXEC.BAT", 700000000);
  auto switchPair = [&] {
    StagedFile a, c;
    if (int e = disk().StageReplace("C:\\AUTOEXEC.BAT", Bytes("new autoexec"), nullptr, false, &a))
      return e;
    if (int e = disk().StageReplace("C:\\CONFIG.SYS", Bytes("new config"), nullptr, false, &c))
      return e;
    return disk().Commit({&a, &c});
  };
  int operations = 0;
  for (int n = 1;; ++n) {
    FailNthFileOperation(disk(), n);
    const uint64_t start = FileOperationCount(disk());
    int result = switchPair();
    operations = static_cast<int>(FileOperationCount(disk()) - start);
    FailNthFileOperation(disk(), 0);
    if (n == 9) {
      EXPECT_EQ(FailedStep(disk()), FileStep::kDirectorySync);
      EXPECT_EQ(result, 0);
      EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), "new autoexec");
      EXPECT_EQ(ReadHost("c/config.sys"), "new config");
      WriteHost("c/AUTOEXEC.BAT", "old autoexec");
      WriteHost("c/config.sys", "old config");
      SetHostTime("c/AUTOEXEC.BAT", 700000000);
      continue;
    }
    if (result == 0) {
      // n is past the last operation: the switch went through.
      EXPECT_EQ(n, operations + 1);
      break;
    }
    EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), "old autoexec") << n;
    EXPECT_EQ(ReadHost("c/config.sys"), "old config") << n;
    EXPECT_EQ(HostMode("c/config.sys"), 0640u) << n;
    EXPECT_EQ(HostTime("c/AUTOEXEC.BAT").tv_sec, 700000000) << n;
    EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"AUTOEXEC.BAT", "config.sys", "tav"})) << n;
    ASSERT_LT(n, 50) << "the switch never went through";
  }
  // A write, a sync, a close and a rename for each file, then the directory's sync.
  EXPECT_EQ(operations, 9);
  // The directory is synced once both renames are done.
  WriteHost("c/AUTOEXEC.BAT", "old autoexec");
  WriteHost("c/config.sys", "old config");
  bool synced = false;
  AtNthFileOperation(
      disk(), 1,
      [&] {
        synced = true;
        EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), "new autoexec");
        EXPECT_EQ(ReadHost("c/config.sys"), "new config");
      },
      FileStep::kDirectorySync);
  EXPECT_EQ(switchPair(), 0);
  EXPECT_TRUE(synced);
  EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), "new autoexec");
  EXPECT_EQ(ReadHost("c/config.sys"), "new config");
  EXPECT_EQ(HostMode("c/config.sys"), 0640u);
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"AUTOEXEC.BAT", "config.sys", "tav"}));
}

TEST_F(StagedFileTest, AFailedSecondRenameRemovesAFirstFileThatWasNew) {
  WriteHost("c/tav/CONFIG3.C03", "old");
  StagedFile a, c;
  ASSERT_EQ(disk().StageReplace("C:\\TAV\\CONFIG3.A03", Bytes("a"), nullptr, false, &a), 0);
  ASSERT_EQ(disk().StageReplace("C:\\TAV\\CONFIG3.C03", Bytes("c"), nullptr, false, &c), 0);
  FailNthFileOperation(disk(), 2);  // the second rename
  EXPECT_EQ(disk().Commit({&a, &c}), 101);
  EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"CONFIG3.C03"}));
  EXPECT_EQ(ReadHost("c/tav/CONFIG3.C03"), "old");
  EXPECT_FALSE(a.Staged());
  EXPECT_FALSE(c.Staged());
}

// The former first file of a pair is kept under a temporary name until both renames are done,
// then removed. One that cannot be removed (here a directory has taken its name) is a failure
// of the commit, reported with its path, never a success that leaves a temporary file behind;
// the new pair stays in place.
TEST_F(StagedFileTest, AFormerFileThatCannotBeRemovedIsReported) {
  WriteHost("c/AUTOEXEC.BAT", "old autoexec");
  WriteHost("c/CONFIG.SYS", "old config");
  StagedFile a, c;
  ASSERT_EQ(disk().StageReplace("C:\\AUTOEXEC.BAT", Bytes("new autoexec"), nullptr, false, &a), 0);
  ASSERT_EQ(disk().StageReplace("C:\\CONFIG.SYS", Bytes("new config"), nullptr, false, &c), 0);
  std::string kept;
  AtNthFileOperation(
      disk(), 2,
      [&] {
        for (const std::string& name : HostNames("c")) {
          if (name.rfind(".bootvane-", 0) == 0 && ReadHost("c/" + name) == "old autoexec")
            kept = name;
        }
        ASSERT_FALSE(kept.empty());
        ASSERT_EQ(rename(Host("c/" + kept).c_str(), Host("c/aside").c_str()), 0);
        ASSERT_EQ(mkdir(Host("c/" + kept).c_str(), 0755), 0);
        WriteHost("c/" + kept + "/inside", "x");
      },
      FileStep::kRename);
  EXPECT_NE(disk().Commit({&a, &c}), 0);
  std::string keptDos = "C:\\" + kept;
  for (char& ch : keptDos) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(disk().Last().path, keptDos);
  EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), "new autoexec");
  EXPECT_EQ(ReadHost("c/CONFIG.SYS"), "new config");
  EXPECT_EQ(ReadHost("c/aside"), "old autoexec");
}

TEST_F(StagedFileTest, AStagedFileLeftUncommittedLeavesNothing) {
  WriteHost("c/tav/TAV.CFG", "kept");
  {
    StagedFile staged;
    ASSERT_EQ(disk().StageReplace("C:\\TAV\\TAV.CFG", Bytes("lost"), nullptr, false, &staged), 0);
    EXPECT_EQ(HostNames("c/tav").size(), 2u);  // the temporary file beside it
  }
  EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"TAV.CFG"}));
  EXPECT_EQ(ReadHost("c/tav/TAV.CFG"), "kept");
}

TEST_F(StagedFileTest, CopiesStreamWithTheExactTimeAndFailCleanly) {
  std::string big;
  for (int i = 0; i < 300000; ++i) big += static_cast<char>('A' + i % 26);
  WriteHost("d/BIG.A01", big);
  SetHostTime("d/BIG.A01", 800000000);
  ASSERT_EQ(disk().CopyFile("D:\\BIG.A01", "C:\\AUTOEXEC.BAT"), 0);
  EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), big);
  EXPECT_EQ(HostTime("c/AUTOEXEC.BAT").tv_sec, 800000000);
  EXPECT_EQ(HostTime("c/AUTOEXEC.BAT").tv_nsec, 5);

  // Any write, sync, close or rename of the copy fails: the target stays as it was.
  WriteHost("d/BIG.A01", big + "more");
  for (int n = 1;; ++n) {
    FailNthFileOperation(disk(), n);
    const int result = disk().CopyFile("D:\\BIG.A01", "C:\\AUTOEXEC.BAT");
    FailNthFileOperation(disk(), 0);
    EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"AUTOEXEC.BAT", "tav"})) << n;
    if (result == 0) break;
    EXPECT_EQ(result, 101) << n;
    EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), big) << n;
    ASSERT_LT(n, 20);
  }
  EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), big + "more");
}

// A text rewrite streams a file larger than its buffers through the line filter: the leading
// lines, then the kept lines (cut at 255 characters), CR LF after each, nothing after a
// character 26; a failed write, sync, close or rename leaves the file as it was.
TEST_F(StagedFileTest, ATextRewriteStreamsThroughTheFilterAndFailsCleanly) {
  std::string old, expected = "REM New / AUTOEXEC.BAT\r\n";
  for (int i = 0; i < 40000; ++i) {
    const std::string line =
        i % 3 == 0 ? "REM drop " + std::to_string(i) : "SET V" + std::to_string(i);
    old += line + (i % 2 ? "\n" : "\r\n");
    if (i % 3 != 0) expected += line + "\r\n";
  }
  old += std::string(300, 'L') + "\r\n";
  expected += std::string(255, 'L') + "\r\n";
  old += "LAST\x1aREM after the end\r\nGONE\r\n";
  expected += "LAST\r\n";
  WriteHost("c/tav/BIG.A01", old);
  auto keep = [](std::string_view line) { return line.substr(0, 3) != "REM"; };
  for (int n = 1;; ++n) {
    FailNthFileOperation(disk(), n);
    StagedFile staged;
    int result = disk().StageTextRewrite("C:\\TAV\\BIG.A01", "C:\\TAV\\BIG.A01",
                                         {"REM New / AUTOEXEC.BAT"}, keep, &staged);
    if (result == 0) result = disk().Commit({&staged});
    FailNthFileOperation(disk(), 0);
    EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"BIG.A01"})) << n;
    if (result == 0) break;
    EXPECT_TRUE(result == 101 || result == 5) << n << ": " << result;
    EXPECT_EQ(ReadHost("c/tav/BIG.A01"), old) << n;
    ASSERT_LT(n, 40);
  }
  EXPECT_EQ(ReadHost("c/tav/BIG.A01"), expected);

  StagedFile none;
  EXPECT_EQ(disk().StageTextRewrite("C:\\TAV\\NONE.A01", "C:\\TAV\\NONE.A01", {"H"}, keep, &none),
            2);
  EXPECT_FALSE(none.Staged());
  std::string first;
  ASSERT_EQ(disk().ReadFirstTextLine("C:\\TAV\\BIG.A01", &first), 0);
  EXPECT_EQ(first, "REM New / AUTOEXEC.BAT");
  WriteHost("c/tav/EMPTY.A01", "");
  ASSERT_EQ(disk().ReadFirstTextLine("C:\\TAV\\EMPTY.A01", &first), 0);
  EXPECT_EQ(first, "");
  EXPECT_EQ(disk().ReadFirstTextLine("C:\\TAV\\NONE.A01", &first), 2);
}

// Long runs of kept lines (a body without remark lines) are copied by the kernel from the
// source file, across the pieces the rewrite reads: the result is the same line for line as
// the filter gives, whatever comes where a piece ends (a line end, the middle of a line, a long
// line, a lone LF, the end of the text), and a failed write of the kernel's copy leaves the
// file as it was.
TEST_F(StagedFileTest, ALongBodyCopiedByTheKernelIsTheFilteredText) {
  struct Case {
    const char* what;
    int lines;
    int remarkEvery;  // 0: none
    std::string odd;  // a line put in the middle of the body
    std::string tail;
    bool even = false;  // lines of 16 bytes, so that every piece ends at a line end
  };
  const Case cases[] = {
      {"a body with no remark line", 30000, 0, "", ""},
      {"lines that end where the pieces end", 30000, 0, "", "", true},
      {"a remark line now and then", 30000, 7000, "", "LAST"},
      {"a remark line now and then, pieces ending at line ends", 30000, 7000, "", "", true},
      {"a long line in the body", 30000, 0, std::string(400, 'W'), "", true},
      {"a lone LF in the body", 30000, 0, "SET LF=1\n", "", true},
      {"the text's end in the body", 30000, 0, "END\x1a", "", true},
  };
  auto even = [](int i) {
    char line[16];
    std::snprintf(line, sizeof line, "SET V%09d", i);
    return std::string(line);
  };
  auto keep = [](std::string_view line) { return line.substr(0, 3) != "REM"; };
  for (const Case& c : cases) {
    std::string old = c.even ? "" : "REM Old / AUTOEXEC.BAT\r\n";
    for (int i = 0; i < c.lines; ++i) {
      // Lines of several lengths, so pieces end at line ends and inside lines alike.
      std::string line = c.remarkEvery != 0 && i % c.remarkEvery == 0
                             ? "REM note " + std::to_string(i)
                         : c.even ? even(i)
                                  : "SET V" + std::to_string(i) + "=" + std::string(i % 13, 'x');
      if (i == c.lines / 2 && !c.odd.empty()) line = c.odd;
      old += line + (line.back() == '\n' || line.back() == '\x1a' ? "" : "\r\n");
    }
    old += c.tail;
    WriteHost("c/tav/BODY.A01", old);
    std::vector<std::string> read;
    ASSERT_EQ(disk().ReadTextLines("C:\\TAV\\BODY.A01", &read), 0);
    std::string expected = "REM New / AUTOEXEC.BAT\r\n";
    for (const std::string& line : read) {
      if (keep(line)) expected += line + "\r\n";
    }
    StagedFile staged;
    ASSERT_EQ(disk().StageTextRewrite("C:\\TAV\\BODY.A01", "C:\\TAV\\BODY.A01",
                                      {"REM New / AUTOEXEC.BAT"}, keep, &staged),
              0)
        << c.what;
    ASSERT_EQ(disk().Commit({&staged}), 0) << c.what;
    EXPECT_EQ(ReadHost("c/tav/BODY.A01"), expected) << c.what;
  }

  std::string old;
  for (int i = 0; i < 20000; ++i) old += even(i) + "\r\n";
  WriteHost("c/tav/BODY.A01", old);
  for (int n = 1;; ++n) {
    FailNthFileOperation(disk(), n, FileStep::kWrite);
    StagedFile staged;
    int result = disk().StageTextRewrite("C:\\TAV\\BODY.A01", "C:\\TAV\\BODY.A01", {"REM New"},
                                         keep, &staged);
    if (result == 0) result = disk().Commit({&staged});
    FailNthFileOperation(disk(), 0);
    EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"BODY.A01"})) << n;
    if (result == 0) break;
    EXPECT_EQ(result, 101) << n;
    EXPECT_EQ(ReadHost("c/tav/BODY.A01"), old) << n;
    ASSERT_LT(n, 20);
  }
  EXPECT_EQ(ReadHost("c/tav/BODY.A01"), "REM New\r\n" + old);
}

// Temporary files a killed process left are removed before the next write in their
// directory; those of a running process, and other directories, are left alone.
TEST_F(StagedFileTest, StaleTemporaryFilesOfGoneProcessesAreRemoved) {
  const std::string gone = ".bootvane-" + std::to_string(0x3fffffff) + "-1.tmp";
  const std::string running = ".bootvane-" + std::to_string(getppid()) + "-4.tmp";
  const std::string mine = ".bootvane-" + std::to_string(getpid()) + "-9.tmp";
  for (const std::string& name : {gone, running, mine, std::string(".bootvane-x.tmp")}) {
    WriteHost("c/tav/" + name, "left");
    WriteHost("d/" + name, "left");
  }
  ASSERT_EQ(disk().ReplaceFile("C:\\TAV\\TAV.CFG", Bytes("x")), 0);
  EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{running, ".bootvane-x.tmp", "TAV.CFG"}));
  EXPECT_EQ(HostNames("d").size(), 4u);
}

volatile sig_atomic_t gTermSeen = 0;
void OnTerm(int) { gTermSeen = 1; }

// A TERM that comes while a file is staged waits until the file is in place (or gone), so a
// signal can never end the program with a temporary file on the disk.
TEST_F(StagedFileTest, EndingSignalsWaitWhileAFileIsStaged) {
  struct sigaction on = {}, before = {};
  on.sa_handler = OnTerm;
  sigemptyset(&on.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &on, &before), 0);
  gTermSeen = 0;
  {
    StagedFile a, c;
    ASSERT_EQ(disk().StageReplace("C:\\AUTOEXEC.BAT", Bytes("a"), nullptr, false, &a), 0);
    raise(SIGTERM);
    ASSERT_EQ(disk().StageReplace("C:\\CONFIG.SYS", Bytes("c"), nullptr, false, &c), 0);
    EXPECT_EQ(gTermSeen, 0);
    ASSERT_EQ(disk().Commit({&a, &c}), 0);
  }
  EXPECT_EQ(gTermSeen, 1);
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"AUTOEXEC.BAT", "CONFIG.SYS", "tav"}));
  sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
}  // namespace bv
