// Mode changes that a file system whose modes its mount fixes refuses (EPERM from vfat,
// ENOSYS from a FUSE FAT driver, EOPNOTSUPP): every operation that changes a mode goes on,
// while a refusal that means something else still fails.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/disk_fixture.h"
#include "host/disk/host_errors.h"

namespace bv {

namespace {

using FileModeTest = TwoDriveDiskTest;

// Every operation of the disk that changes a mode.
TEST_F(FileModeTest, ModesTheMountFixesAreNoFailure) {
  const std::vector<uint8_t> record(128, 'r');
  struct Case {
    std::string what;
    std::function<void()> prepare;  // host files before the operation
    std::function<int(DosDisk&)> operation;
    std::string hostName;  // the file the operation leaves, below the test's directory
    std::string bytes;     // what it holds then
  };
  const std::vector<Case> cases = {
      {"a new TAV.DAT made private", [] {},
       [&](DosDisk& d) { return d.ReplaceFile("C:\\TAV\\TAV.DAT", record); }, "c/tav/TAV.DAT",
       std::string(128, 'r')},
      {"a record written into TAV.DAT", [&] { WriteHost("c/tav/TAV.DAT", std::string(256, 'o')); },
       [&](DosDisk& d) { return d.WriteRecord("C:\\TAV\\TAV.DAT", 128, 1, record.data(), true); },
       "c/tav/TAV.DAT", std::string(128, 'o') + std::string(128, 'r')},
      {"a replacement taking its target's mode", [&] { WriteHost("c/AUTOEXEC.BAT", "old"); },
       [](DosDisk& d) { return d.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("new")); }, "c/AUTOEXEC.BAT",
       "new"},
      {"a copy over an existing file",
       [&] {
         WriteHost("d/CONFIG.A01", "stored");
         WriteHost("c/CONFIG.SYS", "old");
       },
       [](DosDisk& d) { return d.CopyFile("D:\\CONFIG.A01", "C:\\CONFIG.SYS"); }, "c/CONFIG.SYS",
       "stored"},
      {"a rename to TAV.DAT", [&] { WriteHost("c/tav/DAT.NEW", "list"); },
       [](DosDisk& d) { return d.Rename("C:\\TAV\\DAT.NEW", "C:\\TAV\\TAV.DAT"); }, "c/tav/TAV.DAT",
       "list"},
      {"read-only alone", [&] { WriteHost("c/CONFIG.SYS", "root"); },
       [](DosDisk& d) { return d.SetReadOnlyAlone("C:\\CONFIG.SYS"); }, "c/CONFIG.SYS", "root"},
      {"archive alone", [&] { WriteHost("c/CONFIG.SYS", "root"); },
       [](DosDisk& d) { return d.SetArchiveAlone("C:\\CONFIG.SYS"); }, "c/CONFIG.SYS", "root"},
  };
  for (int refusal : {EPERM, ENOSYS, EOPNOTSUPP}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what + ", refused with " + std::to_string(refusal));
      TearDown();
      SetUp();
      c.prepare();
      const mode_t before = HostMode(c.hostName);
      FailModeChanges(disk(), refusal);
      ASSERT_EQ(c.operation(disk()), 0);
      EXPECT_EQ(ReadHost(c.hostName), c.bytes);
      // The attribute changes leave the mode as the mount gave it.
      if (before != 0 && c.what.find("alone") != std::string::npos) {
        EXPECT_EQ(HostMode(c.hostName), before);
      }
      for (const char* dir : {"c", "c/tav"}) {
        for (const std::string& name : HostNames(dir)) {
          EXPECT_EQ(name.find(".bootvane-"), std::string::npos) << "left behind: " << name;
        }
      }
      // With the modes kept again, the list file is private once more.
      FailModeChanges(disk(), 0);
      if (c.hostName == "c/tav/TAV.DAT") {
        ASSERT_EQ(disk().ReplaceFile("C:\\TAV\\TAV.DAT", Bytes("again")), 0);
        EXPECT_EQ(HostMode("c/tav/TAV.DAT"), 0600u);
      }
    }
  }
}

// A mode change refused for another reason is still a failure, and leaves the target as it was.
TEST_F(FileModeTest, OtherRefusalsStillFail) {
  WriteHost("c/AUTOEXEC.BAT", "old");
  FailModeChanges(disk(), EIO);
  EXPECT_EQ(disk().ReplaceFile("C:\\AUTOEXEC.BAT", Bytes("new")), 5);
  EXPECT_EQ(disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 5);
  EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), "old");
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"AUTOEXEC.BAT", "tav"}));

  // EPERM on a file of another user where modes are kept: this process may not change it.
  if (geteuid() != 0) GTEST_SKIP() << "making a file of another user needs root";
  ASSERT_EQ(chown(Host("c/AUTOEXEC.BAT").c_str(), 4242, 4242), 0);
  FailModeChanges(disk(), EPERM);
  EXPECT_EQ(disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 5);
  EXPECT_EQ(disk().ReplaceFile("C:\\TAV\\TAV.DAT", Bytes("list"), nullptr, true), 0);
}

// What the file system cannot do at all is DOS's "invalid function", never "access denied".
TEST(DosErrorOf, AnOperationTheFileSystemLacksIsAnInvalidFunction) {
  EXPECT_EQ(DosErrorOf(ENOSYS, 5), 1);
  EXPECT_EQ(DosErrorOf(EOPNOTSUPP, 5), 1);
  EXPECT_EQ(DosErrorOf(EPERM, 5), 5);
  EXPECT_EQ(DosErrorOf(ENOSPC, 5), 101);
}

}  // namespace
}  // namespace bv
