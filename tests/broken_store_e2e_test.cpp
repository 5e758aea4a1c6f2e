// `tav` started on store files it cannot read, in a real terminal: the run-time error report
// stands on the restored terminal, the exit status is the error number, and the shell works
// afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/distribution_data.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/scratch_directory_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

TEST(BrokenStoreE2e, ShortStoreFilesEndWithTheRuntimeErrorReport) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
  // An installation in use, so that the list file is read at once by the main screen.
  SetupRecord used;
  used.bytes = DistributedSetupRecord();
  used.SetRunCount(3);
  const auto& setup = used.bytes;
  const std::vector<uint8_t> list = DistributedConfigList();
  struct Case {
    const char* what;
    std::vector<uint8_t> setupFile;
    std::vector<uint8_t> listFile;
  };
  const std::vector<Case> cases = {
      {"setup file shorter than its record",
       std::vector<uint8_t>(setup.begin(), setup.begin() + 200), list},
      {"list file with 12 records", std::vector<uint8_t>(setup.begin(), setup.end()),
       std::vector<uint8_t>(list.begin(), list.begin() + 12 * 128)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchDirectory scratch("bv-broken-store");
    const std::string& dir = scratch.path();
    WriteHostFile(dir + "/TAV.CFG", std::string(c.setupFile.begin(), c.setupFile.end()));
    WriteHostFile(dir + "/TAV.DAT", std::string(c.listFile.begin(), c.listFile.end()));
    {
      TmuxOptions o;
      o.command = ShellQuote(BuildPath("tav"));
      o.workingDirectory = dir;
      o.environment = {{"BOOTVANE_DRIVES", "C=" + dir}, {"PATH", "/usr/bin:/bin"}};
      TmuxSession s(o);
      ASSERT_TRUE(s.Started());
      EXPECT_EQ(s.WaitForExit(), 100) << s.Screen();
      EXPECT_NE(s.Screen().find("Runtime error 100 at "), std::string::npos) << s.Screen();
      s.SendText("echo usable-$((6*7))");
      s.SendKeys({"Enter"});
      EXPECT_TRUE(s.WaitFor("usable-42"));
    }
  }
}

}  // namespace
}  // namespace bv::e2e
