// `tav` started in a directory without TAV.CFG, in a real terminal: the two lines of the
// installation check stay on the screen with the CP437 «┘ drawn, the cursor below them, exit
// status 0, and the shell usable afterwards.
#include <gtest/gtest.h>

#include "tests/fixtures/scratch_directory_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

TEST(NotInstalledE2e, TheInstallationCheckLinesStayOnTheTerminal) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
  const ScratchDirectory scratch("bv-not-installed");
  const std::string& dir = scratch.path();
  {
    TmuxOptions o;
    o.command = ShellQuote(BuildPath("tav"));
    o.workingDirectory = dir;
    o.environment = {{"BOOTVANE_DRIVES", "C=" + dir}, {"PATH", "/usr/bin:/bin"}};
    TmuxSession s(o);
    ASSERT_TRUE(s.Started());
    EXPECT_EQ(s.WaitForExit(), 0);
    std::vector<std::string> rows = s.Capture();
    EXPECT_EQ(rows[0], "Bootvane v2.62 Has Not Been Installed.") << s.Screen();
    EXPECT_EQ(rows[1], "Type INSTALL \u00AB\u2518 To Begin Installation.") << s.Screen();
    // The shell's prompt follows on the row where TAV left the cursor.
    EXPECT_EQ(rows[2], "$") << s.Screen();
    EXPECT_EQ(s.Cursor(), std::make_pair(3, 3));
    s.SendText("echo usable-$((6*7))");
    s.SendKeys({"Enter"});
    EXPECT_TRUE(s.WaitFor("usable-42"));
  }
}

}  // namespace
}  // namespace bv::e2e
