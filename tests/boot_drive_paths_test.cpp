// A boot drive setting that would make the root files other files: one cut short by a NUL
// byte (the host would stop reading the path there and name the list file itself) or the
// host's own tree as Z:. Activation then ends in the run-time error report and writes
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "host/terminal/dos_key.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

class BootDrivePathsTest : public TavMachine {
 protected:
  // An interactive start counts itself in TAV.CFG.
  std::map<std::string, std::string> Files() const { return MachineFiles({"TAV.CFG"}); }
};

TEST_F(BootDrivePathsTest, ABootDriveNamingAnotherFileOrTheHostsTreeWritesNothing) {
  struct Case {
    std::string what;
    std::string bootDrive;
    std::string tail;
    int error;
  };
  const std::vector<Case> cases = {
      {"the list file and a NUL, from the command line", std::string("C:\\TAV\\TAV.DAT\0", 15),
       " /CONFIG1", 3},
      {"the list file and a NUL, on Enter", std::string("C:\\TAV\\TAV.DAT\0", 15), "", 3},
      {"a control byte", "C:\\\x01", " /CONFIG1", 3},
      {"the host's own root", "Z:\\", " /CONFIG1", 5},
      {"the host's own root, on Enter", "Z:\\", "", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    AddEntry(1, "Office", "CONFIG1");
    setup().SetBootDrive(c.bootDrive);  // no slot holds the active description: no root check
    WriteStore();
    const auto before = Files();
    host().SetCommandTail(c.tail);
    host().PushKey(Ordinary(13));
    Run();
    EXPECT_EQ(end(), End::RuntimeError);
    EXPECT_EQ(exitCode(), c.error);
    EXPECT_EQ(Files(), before);
    // The host's tree of this machine is a scratch directory: what a fault would write there
    // shows, and the real one is out of reach.
    EXPECT_TRUE(std::filesystem::is_empty(host().HostTree()));
    EXPECT_FALSE(std::filesystem::exists("/AUTOEXEC.BAT"));
    EXPECT_FALSE(std::filesystem::exists("/CONFIG.SYS"));
  }
}

}  // namespace
}  // namespace bv
