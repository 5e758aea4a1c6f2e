// A look at a host path that the host cannot answer (an I/O error from its stat) is an error,
// never a file or a directory that is not there: every look of an operation on a file that
// exists fails in turn, and each either finds the file or answers an error.
#include <string>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

class FailedLookTest : public TwoDriveDiskTest {};

TEST_F(FailedLookTest, EveryFailedLookIsAnErrorAndNeverANameNotThere) {
  // As spelled, in another case than asked, and below a directory of another case.
  WriteHost("c/tav/TAV.CFG", "C:\\TAV\r\n");
  WriteHost("c/tav/work.a02", "REM WORK\r\n");
  MakeHostDir("c/Games");
  WriteHost("c/Games/Play.Bat", "ECHO\r\n");
  const char* cases[] = {"C:\\TAV\\TAV.CFG", "C:\\TAV\\WORK.A02", "C:\\GAMES\\PLAY.BAT"};
  FaultSeam& faults = DosDiskAccess::Faults(disk());
  for (const char* path : cases) {
    // How many looks the operation takes when none fails.
    disk().NoteTimePassed();
    const uint64_t before = faults.lookCount;
    bool found = false;
    ASSERT_EQ(disk().LookUpFile(path, &found), 0) << path;
    ASSERT_TRUE(found) << path;
    const uint64_t looks = faults.lookCount - before;
    ASSERT_GT(looks, 0u) << path;
    for (uint64_t n = 1; n <= looks; ++n) {
      disk().NoteTimePassed();  // nothing kept from the run before
      FailNthFileOperation(disk(), static_cast<int>(n), FileStep::kLook);
      found = false;
      const int result = disk().LookUpFile(path, &found);
      FailNthFileOperation(disk(), 0);
      EXPECT_TRUE(result == 0 ? found : result == kDiskReadError)
          << path << ", look " << n << " of " << looks << " failed: " << result
          << (found ? " found" : " not found");
    }
    // Reading the file the same way.
    disk().NoteTimePassed();
    const uint64_t readBefore = faults.lookCount;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(disk().ReadFile(path, &bytes), 0);
    const uint64_t readLooks = faults.lookCount - readBefore;
    for (uint64_t n = 1; n <= readLooks; ++n) {
      disk().NoteTimePassed();
      FailNthFileOperation(disk(), static_cast<int>(n), FileStep::kLook);
      const int result = disk().ReadFile(path, &bytes);
      FailNthFileOperation(disk(), 0);
      EXPECT_TRUE(result == 0 || result == kDiskReadError)
          << path << ", read with look " << n << " failed: " << result;
    }
  }
}

}  // namespace
}  // namespace bv
