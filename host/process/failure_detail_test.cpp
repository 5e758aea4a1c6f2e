#include "host/process/failure_detail.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

using FailureDetailTest = DiskTest;

// Each failed operation is named with its full DOS path (the current directory is C:\TAV),
// whichever way the program spelled it.
TEST_F(FailureDetailTest, TheFailedOperationAndItsFullPath) {
  MakeHostDir("c/TAV");
  WriteHost("c/TAV/TAV.DAT", "short");
  WriteHost("c/TAV/LOCKED.A01", "x");
  chmod(Host("c/TAV/LOCKED.A01").c_str(), 0444);
  // Z: stands for a scratch directory, never the real host tree.
  MakeHostDir("z/ETC");
  DosDisk disk("C=" + Host("c"), Host("c/TAV"), Host("z"));
  uint8_t record[128];
  std::vector<uint8_t> bytes;
  struct Case {
    std::function<int()> operation;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {[&] { return disk.ReadFile("work.c02", &bytes); },
       "opening C:\\TAV\\WORK.C02: file not found"},
      {[&] { return disk.ReadFile("C:\\NET\\X.SYS", &bytes); },
       "opening C:\\NET\\X.SYS: path not found"},
      {[&] { return disk.ReadRecord("TAV.DAT", 128, 0, record); },
       "reading C:\\TAV\\TAV.DAT: disk read error"},
      {[&] { return disk.Rename("OLD.A01", "NEW.A01"); },
       "renaming C:\\TAV\\OLD.A01 to NEW.A01: file not found"},
      {[&] { return disk.ReplaceFile("LOCKED.A01", Bytes("y")); },
       "writing C:\\TAV\\LOCKED.A01: access denied"},
      {[&] { return disk.Delete("C:LOCKED.A01"); }, "deleting C:\\TAV\\LOCKED.A01: access denied"},
      {[&] { return disk.ReplaceFile("Z:\\ETC\\X", Bytes("y")); },
       "writing Z:\\ETC\\X: access denied"},
      // A control byte never reaches the terminal.
      {[&] { return disk.ReadFile(std::string("A\x1b[2J.C01"), &bytes); },
       "opening C:\\TAV\\A?[2J.C01: path not found"},
  };
  for (const Case& c : cases) {
    int error = c.operation();
    ASSERT_NE(error, 0) << c.detail;
    EXPECT_EQ(FailureDetail(disk, error), c.detail);
  }
}

// A damaged volume is the drive's fault, not the file's: the line names the drive to repair.
TEST_F(FailureDetailTest, ADamagedDiskIsNamedAsItsDrive) {
  MakeHostDir("c/TAV");
  DosDisk disk("C=" + Host("c") + ";D=" + Host("c"), Host("c/TAV"));
  EXPECT_EQ(FailureDetailFor(disk, DosDisk::Operation::kWrite, "AUTOEXEC.BAT", kDamagedDisk),
            "C: is damaged: run CHKDSK or fsck.fat");
  EXPECT_EQ(FailureDetailFor(disk, DosDisk::Operation::kRename, "d:\\a.txt", kDamagedDisk, "b"),
            "D: is damaged: run CHKDSK or fsck.fat");
}

TEST(DosErrorText, NumbersWithAndWithoutAText) {
  EXPECT_EQ(DosErrorText(1), "invalid function");
  EXPECT_EQ(DosErrorText(2), "file not found");
  EXPECT_EQ(DosErrorText(101), "disk write error");
  EXPECT_EQ(DosErrorText(162), "DOS error 162");
}

}  // namespace
}  // namespace bv
