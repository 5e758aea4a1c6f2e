// Writes never leave their drive: every kind of change through a link that leads off the
// drive is refused with access denied and leaves the outside untouched; a link that stays on
// the drive still works, and the file is changed where it lives. Each test runs twice: with
// the kernel's openat2, and with the way of kernels without it (one directory at a time).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/disk_fixture.h"
#include "host/disk/dos_disk.h"

namespace bv {
namespace {

// Drive C: (with C:\TAV) and, beside it and on no drive, the directory "outside".
class WritePlaceTest : public TwoDriveDiskTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TwoDriveDiskTest::SetUp();
    OpenPlacesStepwise(disk(), GetParam());
    MakeHostDir("outside");
    WriteHost("outside/victim", "outside file\n");
    chmod(Host("outside/victim").c_str(), 0644);
    struct timespec times[2] = {{0, UTIME_OMIT}, {600000000, 0}};
    utimensat(AT_FDCWD, Host("outside/victim").c_str(), times, 0);
  }
  void Link(const std::string& target, const std::string& relative) const {
    ASSERT_EQ(symlink(target.c_str(), Host(relative).c_str()), 0) << relative;
  }
  void ExpectOutsideUntouched() const {
    EXPECT_EQ(ReadHost("outside/victim"), "outside file\n");
    EXPECT_EQ(HostMode("outside/victim"), 0644u);
    struct stat st;
    ASSERT_EQ(stat(Host("outside/victim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 600000000);
    EXPECT_EQ(HostNames("outside"), (std::vector<std::string>{"victim"}));
  }
};

TEST_P(WritePlaceTest, ChangesThroughALinkOffTheDriveAreRefused) {
  Link(Host("outside/victim"), "c/AUTOEXEC.BAT");  // absolute
  Link("../../outside/victim", "c/tav/TAV.DAT");   // relative
  Link(Host("outside"), "c/OUT");                  // a directory off the drive
  WriteHost("d/NEW.A01", "stored pair\r\n");
  const DosStamp stamp = StampFromLocal(1993, 4, 5, 6, 7, 8);
  struct Case {
    const char* what;
    std::function<int()> change;
  };
  const std::vector<Case> cases = {
      {"replace", [&] { return disk().ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("x")); }},
      {"copy", [&] { return disk().CopyFile("D:\\NEW.A01", "C:\\AUTOEXEC.BAT"); }},
      {"text lines", [&] { return disk().WriteTextLines("C:\\AUTOEXEC.BAT", {"REM"}); }},
      {"record of the list",
       [&] {
         const uint8_t record[4] = {1, 2, 3, 4};
         return disk().WriteRecord("C:\\TAV\\TAV.DAT", 4, 0, record, true);
       }},
      {"staged pair",
       [&] {
         StagedFile a;
         return disk().StageCopy("D:\\NEW.A01", "C:\\AUTOEXEC.BAT", &a);
       }},
      {"stamp", [&] { return disk().SetStamp("C:\\AUTOEXEC.BAT", stamp); }},
      {"read-only", [&] { return disk().SetReadOnlyAlone("C:\\TAV\\TAV.DAT"); }},
      {"archive", [&] { return disk().SetArchiveAlone("C:\\AUTOEXEC.BAT"); }},
      {"new file in a linked directory",
       [&] { return disk().ReplaceFile("C:\\OUT\\CONFIG.SYS", Bytes("x")); }},
      {"replace in a linked directory",
       [&] { return disk().ReplaceFile("C:\\OUT\\VICTIM", Bytes("x")); }},
      {"directory in a linked directory", [&] { return disk().MakeDirectory("C:\\OUT\\NEW"); }},
      {"delete in a linked directory", [&] { return disk().Delete("C:\\OUT\\VICTIM"); }},
      {"rename into a linked directory",
       [&] { return disk().Rename("C:\\TAV\\TAV.DAT", "C:\\OUT\\TAV.DAT"); }},
      {"rename made private",
       [&] { return disk().Rename("C:\\TAV\\TAV.DAT", "C:\\TAV\\DAT.TMP"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.change(), 5);
    ExpectOutsideUntouched();
  }
  // Nothing was made on the drive either, and the links are still the links they were.
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"AUTOEXEC.BAT", "OUT", "tav"}));
  EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"TAV.DAT"}));
  struct stat st;
  ASSERT_EQ(lstat(Host("c/AUTOEXEC.BAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Reading through them is as before.
  std::vector<uint8_t> bytes;
  ASSERT_EQ(disk().ReadFile("C:\\AUTOEXEC.BAT", &bytes), 0);
  EXPECT_EQ(Text(bytes), "outside file\n");
  // A directory that does not exist at all is not found, as before.
  EXPECT_EQ(disk().ReplaceFile("C:\\OUT\\NONE\\X.TXT", Bytes("x")), 3);
}

TEST_P(WritePlaceTest, ALinkOnTheDriveReplacesTheFileWhereItLives) {
  WriteHost("c/tav/DEFAULT.A01", "old\r\n");
  chmod(Host("c/tav/DEFAULT.A01").c_str(), 0640);
  Link("tav/DEFAULT.A01", "c/AUTOEXEC.BAT");        // relative, within the drive
  Link(Host("c/tav/DEFAULT.A01"), "c/CONFIG.SYS");  // absolute, within the drive
  Link(Host("c/tav"), "d/HOME");                    // another drive's directory
  ASSERT_EQ(disk().ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("new\r\n")), 0);
  EXPECT_EQ(ReadHost("c/tav/DEFAULT.A01"), "new\r\n");
  EXPECT_EQ(HostMode("c/tav/DEFAULT.A01"), 0640u);
  ASSERT_EQ(disk().SetReadOnlyAlone("C:\\CONFIG.SYS"), 0);
  EXPECT_EQ(HostMode("c/tav/DEFAULT.A01"), 0440u);
  ASSERT_EQ(disk().SetArchiveAlone("C:\\CONFIG.SYS"), 0);
  ASSERT_EQ(disk().CopyFile("C:\\TAV\\DEFAULT.A01", "C:\\CONFIG.SYS"), 0);
  for (const char* name : {"c/AUTOEXEC.BAT", "c/CONFIG.SYS"}) {
    struct stat st;
    ASSERT_EQ(lstat(Host(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
  }
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"AUTOEXEC.BAT", "CONFIG.SYS", "tav"}));
  EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"DEFAULT.A01"}));
  // D:\HOME is C:\TAV seen from D:, a directory of another drive: off drive D:.
  EXPECT_EQ(disk().ReplaceFile("D:\\HOME\\X.TXT", Bytes("x")), 5);
  EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"DEFAULT.A01"}));
}

// Directories the programs make are 0755 whatever the umask: one that others may write is
// one they can plant links in.
TEST_P(WritePlaceTest, DirectoriesAreMadeWithoutTheUmask) {
  const mode_t saved = umask(0);
  ASSERT_EQ(disk().MakeDirectory("C:\\OPEN"), 0);
  umask(077);
  ASSERT_EQ(disk().MakeDirectory("C:\\CLOSED"), 0);
  umask(saved);
  EXPECT_EQ(HostMode("c/OPEN"), 0755u);
  EXPECT_EQ(HostMode("c/CLOSED"), 0755u);
}

// The drive is the directory opened when the disk was set up: a link put in the place of
// its path later leads off the drive, and nothing is written through it.
TEST_P(WritePlaceTest, TheDriveIsTheDirectoryOpenedAtStart) {
  ASSERT_EQ(rename(Host("d").c_str(), Host("d-moved").c_str()), 0);
  ASSERT_EQ(symlink(Host("outside").c_str(), Host("d").c_str()), 0);
  EXPECT_EQ(disk().ReplaceFile("D:\\NEW.TXT", Bytes("x")), 5);
  EXPECT_EQ(disk().ReplaceFile("D:\\VICTIM", Bytes("x")), 5);
  ExpectOutsideUntouched();
  EXPECT_TRUE(HostNames("d-moved").empty());
}

// A link swapped in for a directory between finding a change's place and opening it: the
// open refuses it, and nothing is written off the drive.
TEST_P(WritePlaceTest, ALinkSwappedInBeforeThePlaceOpensIsRefused) {
  WriteHost("c/tav/TAV.DAT", "list");
  WriteHost("d/NEW.A01", "stored pair\r\n");
  struct Case {
    const char* what;
    std::function<int()> change;
  };
  const std::vector<Case> cases = {
      {"replace", [&] { return disk().ReplaceFile("C:\\TAV\\VICTIM", Bytes("x")); }},
      {"copy", [&] { return disk().CopyFile("D:\\NEW.A01", "C:\\TAV\\VICTIM"); }},
      {"new file", [&] { return disk().ReplaceFile("C:\\TAV\\NEW.TXT", Bytes("x")); }},
      {"directory", [&] { return disk().MakeDirectory("C:\\TAV\\NEW"); }},
      {"delete", [&] { return disk().Delete("C:\\TAV\\VICTIM"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHost("c/tav/VICTIM", "on the drive");
    int swaps = 0;
    BeforePlaceOpens(disk(), [&] {
      if (swaps++ > 0) return;
      ASSERT_EQ(rename(Host("c/tav").c_str(), Host("c/tav-moved").c_str()), 0);
      ASSERT_EQ(symlink(Host("outside").c_str(), Host("c/tav").c_str()), 0);
    });
    EXPECT_EQ(c.change(), 5);
    BeforePlaceOpens(disk(), nullptr);
    EXPECT_EQ(swaps, 1) << "the place was never opened";
    ExpectOutsideUntouched();
    EXPECT_EQ(ReadHost("c/tav-moved/VICTIM"), "on the drive");
    // Put back for the next case.
    ASSERT_EQ(unlink(Host("c/tav").c_str()), 0);
    ASSERT_EQ(rename(Host("c/tav-moved").c_str(), Host("c/tav").c_str()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Opens, WritePlaceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Stepwise" : "Openat2"; });

}  // namespace
}  // namespace bv
