// Names made from counted strings are outside input: a damaged TAV.CFG whose boot drive claims
// 255 characters gives its whole field of 30, and the root files' names built from it are no
// DOS names. Every road that writes the root files refuses them as DOS refuses a name it cannot
// make (path not found), before anything is written: no long host name ever appears on the
// drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/terminal/dos_key.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

// The boot drive's field: a length byte of 255 and thirty printable bytes after it.
constexpr char kDamagedBootDrive[] = "C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0";

class CountedNamesTest : public TavMachine {
 protected:
  std::map<std::string, std::string> Files() const { return MachineFiles({"TAV.CFG", "TAV.DAT"}); }
  // The names in C:\ longer than an 8.3 name can be.
  std::vector<std::string> LongRootNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(hostDir())) {
      const std::string name = e.path().filename().string();
      if (name.size() > 12) names.push_back(name);
    }
    return names;
  }
};

TEST_F(CountedNamesTest, ABootDriveFromADamagedRecordNeverNamesALongRootFile) {
  struct Case {
    std::string what;
    std::vector<DosKey> keys;
  };
  const DosKey enter = Ordinary(13);
  const std::vector<Case> cases = {
      // The root files are not found, so they differ: the reconciliation's first choice copies
      // the active pair over them.
      {"Enter, then the active pair to the root", {enter, Ordinary('1')}},
      {"Enter on another entry, then the active pair to the root",
       {Extended(scan::kDown), enter, Ordinary('1')}},
      {"F8 on another entry", {Extended(scan::kDown), Extended(scan::kF8), Ordinary('1')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddEntry(1, "Default", "DEFAULT");
    AddEntry(2, "Work", "WORK");
    MakeActive(1);
    setup().bytes[setup_offset::kBootDrive] = 255;
    std::copy_n(kDamagedBootDrive, setup_capacity::kBootDrive,
                setup().bytes.begin() + setup_offset::kBootDrive + 1);
    ASSERT_EQ(setup().BootDrive(), kDamagedBootDrive);
    const auto before = Files();
    for (const DosKey& key : c.keys) host().PushKey(key);
    Run();
    EXPECT_EQ(end(), End::RuntimeError);
    EXPECT_EQ(exitCode(), 3);
    EXPECT_EQ(LongRootNames(), std::vector<std::string>{});
    EXPECT_EQ(Files(), before);
  }
}

}  // namespace
}  // namespace bv
