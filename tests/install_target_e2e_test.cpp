// `cmake --install` into a temporary prefix: the programs in bin/, the distribution set in
// lib/bootvane/dist/, the DOSBox restart script in share/bootvane/, the manual pages (which man
// reads without a warning), the documents in share/doc/bootvane/; and both programs start from
// there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/disk/scratch_directory.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/scratch_directory_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

// Installs the build tree once for the whole suite into a scratch prefix and lets the tests
// examine that shared tree. SetUpTestSuite keeps the prefix and the result of the cmake run in
// static pointers, and SetUp fails each test early when that run did not succeed. The tests check
// the installed files and then use them: man formats the pages, bash loads the completion, and
// both programs are started from bin/. They do not depend on each other's order; the completion
// test adds a demo machine under the prefix, which goes away with it.
class InstallTargetE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The prefix must exist first, because it is both the target of the installation and the
    // directory the command runs in.
    prefix_ = new std::string(MakeScratchDirectory("bv-prefix"));
    install_ = new ProgramRun(RunWithoutTerminal(
        "cmake --install " + ShellQuote(BuildPath("")) + " --prefix " + ShellQuote(*prefix_),
        *prefix_));
  }
  static void TearDownTestSuite() {
    // The pointer is still null if the set-up ended early; deleting a null pointer does nothing,
    // so only the removal needs the test.
    if (prefix_ != nullptr) RemoveScratchDirectory(*prefix_);
    delete prefix_;
    delete install_;
  }
  void SetUp() override {
    // This has to be a fatal check, as the next line follows the pointer.
    ASSERT_NE(install_, nullptr) << "the suite's set-up ended before the installation";
    ASSERT_EQ(install_->status, 0) << install_->out << install_->err;
  }

  static std::string Installed(const std::string& relative) { return *prefix_ + "/" + relative; }

  static std::string* prefix_;
  static ProgramRun* install_;
};

std::string* InstallTargetE2e::prefix_ = nullptr;
ProgramRun* InstallTargetE2e::install_ = nullptr;

TEST_F(InstallTargetE2e, EveryPartLandsInItsPlace) {
  for (const char* program : {"bin/tav", "bin/tav-install", "lib/bootvane/dist/TAV.EX_",
                              "lib/bootvane/dist/INSTALL.EXE", "share/bootvane/dosbox-restart"}) {
    EXPECT_EQ(access(Installed(program).c_str(), X_OK), 0) << program << " is not executable";
  }
  for (const char* file :
       {"lib/bootvane/dist/TAV.CF_", "lib/bootvane/dist/TAV.DA_", "lib/bootvane/dist/README._",
        "lib/bootvane/dist/TAV262.DO_", "share/man/man1/tav.1", "share/man/man1/tav-install.1",
        "share/bash-completion/completions/tav", "share/doc/bootvane/README.md",
        "share/doc/bootvane/doc/fleet.md", "share/doc/bootvane/doc/fleet/switch.yml",
        "share/doc/bootvane/doc/screens/main-screen.svg"}) {
    EXPECT_NE(ReadHostFile(Installed(file)), "") << file << " is missing or empty";
  }
  // The manual pages name the files under the prefix they were installed to.
  for (const char* page : {"share/man/man1/tav.1", "share/man/man1/tav-install.1"}) {
    const std::string text = ReadHostFile(Installed(page));
    // The three checks belong together: the real prefix was filled in, no placeholder was left,
    // and the page does not name /usr/local, CMake's default prefix on Unix, in place of the one
    // given at install time.
    EXPECT_NE(text.find(*prefix_ + "/lib/bootvane/dist/"), std::string::npos) << page;
    EXPECT_EQ(text.find("@prefix@"), std::string::npos) << page;
    EXPECT_EQ(text.find("/usr/local"), std::string::npos) << page;
  }
  // The set holds the program itself, byte for byte.
  EXPECT_EQ(ReadHostFile(Installed("lib/bootvane/dist/TAV.EX_")), ReadHostFile(BuildPath("tav")));
}

TEST_F(InstallTargetE2e, TheManualPagesAreReadWithoutWarnings) {
  if (system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
  struct Page {
    const char* file;
    const char* title;
  };
  for (const Page& page : {Page{"tav.1", "TAV(1)"}, Page{"tav-install.1", "TAV-INSTALL(1)"}}) {
    SCOPED_TRACE(page.file);
    // With -l man reads the given file instead of searching its path, and the warnings go to
    // standard error, which must stay empty. The fixed width keeps the line breaks independent of
    // the terminal. The quoted directory and the bare file name after it join into one shell word.
    ProgramRun man = RunWithoutTerminal(
        "man --warnings -E UTF-8 -l " + ShellQuote(Installed("share/man/man1/") + page.file),
        *prefix_, {{"MANWIDTH", "80"}, {"MAN_KEEP_FORMATTING", ""}});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "") << "groff warns";
    for (const std::string& heading :
         {std::string("NAME"), std::string("SYNOPSIS"), std::string("ENVIRONMENT"),
          std::string("EXIT STATUS"), std::string("BOOTVANE_DRIVES"), std::string(page.title)}) {
      EXPECT_NE(man.out.find(heading), std::string::npos) << heading << "\n" << man.out;
    }
  }
}

// The installed completion, as bash-completion loads it, completes the options and the file
// names of the demo machine's configurations.
TEST_F(InstallTargetE2e, TheBashCompletionCompletesOptionsAndConfigurationNames) {
  const std::string machine = *prefix_ + "/demo";
  ASSERT_EQ(RunWithoutTerminal(ShellQuote(BuildPath("make-demo-machine")) + " " +
                                   ShellQuote(machine) + " " + ShellQuote(BuildPath("dist")),
                               *prefix_)
                .status,
            0);
  struct Case {
    const char* words;  // after the program, the last one being completed
    const char* replies;
  };
  // The words are pasted into a bash array as they stand, so the \"\" case completes an empty word
  // and is offered all three names.
  for (const Case& c : {Case{"--check w", "WORK"}, Case{"--activate \"\"", "DEFAULT WORK GAMES"},
                        Case{"--diff G", "GAMES"}, Case{"/d", "/DEFAULT"}, Case{"--ch", "--check"},
                        Case{"--list --", "--json"}}) {
    SCOPED_TRACE(c.words);
    // Plays the part of bash, which normally sets these variables before it calls a completion
    // function. For "--check w" the array has three elements and COMP_CWORD becomes 2, the index
    // of w. The replies are joined with blanks, so their order counts too. The script stands in
    // single quotes, so no path or case may contain one.
    const ProgramRun run = RunWithoutTerminal(
        "bash -c 'source " + Installed("share/bash-completion/completions/tav") + "; COMP_WORDS=(" +
            Installed("bin/tav") + " " + c.words +
            "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tav; echo \"${COMPREPLY[*]}\"'",
        machine + "/c/TAV", {{"BOOTVANE_DRIVES", "C=" + machine + "/c"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.replies) + "\n");
  }
}

TEST_F(InstallTargetE2e, BothProgramsStartFromThePrefix) {
  for (const char* program : {"tav", "tav-install"}) {
    ProgramRun version = RunWithoutTerminal(
        ShellQuote(Installed(std::string("bin/") + program)) + " --version", *prefix_);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(program) + " (Bootvane v2.62)\n");
  }
  // The version checks need no terminal and come before the skip, so they count even where tmux is
  // absent.
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no terminal tests";
  // Declared ahead of the sessions, so the directory and the reference to its path outlive both of
  // them.
  const ScratchDirectory scratch("bv-installed-run");
  const std::string& dir = scratch.path();
  {
    // The installed TAV on a drive without TAV.CFG: the installation check, exit status 0.
    TmuxOptions o;
    o.command = ShellQuote(Installed("bin/tav"));
    o.workingDirectory = dir;
    o.environment = {{"BOOTVANE_DRIVES", "C=" + dir}, {"PATH", "/usr/bin:/bin"}};
    TmuxSession tav(o);
    ASSERT_TRUE(tav.Started());
    EXPECT_EQ(tav.WaitForExit(), 0);
    EXPECT_EQ(tav.Row(1), "Bootvane v2.62 Has Not Been Installed.") << tav.Screen();
  }
  {
    // The installed INSTALL, started in the installed distribution set, shows its screen.
    TmuxOptions o;
    o.command = ShellQuote(Installed("bin/tav-install"));
    // No drive A: is mapped here; INSTALL starts right in the directory that holds the
    // distribution set.
    o.workingDirectory = Installed("lib/bootvane/dist");
    o.environment = {{"BOOTVANE_DRIVES", "C=" + dir}};
    TmuxSession install(o);
    ASSERT_TRUE(install.Started());
    // No key is sent, so the check ends at the first screen and nothing is installed on the
    // scratch drive.
    EXPECT_TRUE(install.WaitFor("Bootvane v2.62 Installation"));
  }
}

}  // namespace
}  // namespace bv::e2e
