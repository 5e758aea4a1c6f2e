/*
 * Checks how a start-up editor is picked from environment strings and when it may replace the one
 * in the setup record. The first two tests pass literal environments to EditorFromEnvironment and
 * compare the DOS path it returns, where an empty string means no offer. The last one goes through
 * OfferEditorFromEnvironment on an opened program and reads the record back. They share the small
 * program tree that SetUp writes.
 */
#include "startup/offered_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

class OfferedEditorTest : public TavMachine {
 public:
  // Programs in C:\BIN and C:\EDIT; C:\DOS holds none of them.
  void SetUp() override {
    TavMachine::SetUp();
    for (const char* dir : {"BIN", "EDIT", "DOS"}) {
      std::filesystem::create_directory(hostDir() + "/" + dir);
    }
    for (const char* program : {"BIN/NANO", "BIN/VIM", "EDIT/JOE"}) {
      e2e::WriteHostFile(hostDir() + "/" + program, "#!/bin/sh\n");
    }
  }
};

// Which program the environment names, and where along PATH it is found.
TEST_F(OfferedEditorTest, TheEnvironmentsEditorIsFoundAlongPath) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::string offered;
  };
  const std::string host = hostDir();
  // A doubled or missing backslash would break the joe row: "C:\EDIT\" already ends in one, so the
  // candidate is C:\EDIT\JOE. EDITOR=bin does reach an existing C:\BIN, but a directory does not
  // count as a found file. BIN/NANO contains a slash without starting with one, so PATH is never
  // tried for it.
  const std::vector<Case> cases = {
      {"EDITOR", {"PATH=C:\\DOS;C:\\BIN", "EDITOR=nano"}, "C:\\BIN\\NANO"},
      {"with its options", {"PATH=C:\\BIN", "EDITOR=  nano -w"}, "C:\\BIN\\NANO"},
      {"VISUAL before EDITOR", {"PATH=C:\\BIN", "EDITOR=nano", "VISUAL=vim"}, "C:\\BIN\\VIM"},
      {"VISUAL not found", {"PATH=C:\\BIN", "VISUAL=emacs", "EDITOR=vim"}, "C:\\BIN\\VIM"},
      {"the first directory that holds it",
       {"PATH=C:\\DOS;C:\\EDIT\\;C:\\BIN", "EDITOR=joe"},
       "C:\\EDIT\\JOE"},
      {"a host path", {"PATH=C:\\DOS", "EDITOR=" + host + "/EDIT/JOE"}, "C:\\EDIT\\JOE"},
      {"neither set", {"PATH=C:\\BIN"}, ""},
      {"not on PATH", {"PATH=C:\\DOS;C:\\EDIT", "EDITOR=nano"}, ""},
      {"no PATH", {"EDITOR=nano"}, ""},
      {"a directory", {"PATH=C:\\", "EDITOR=bin"}, ""},
      {"a relative path", {"PATH=C:\\", "EDITOR=BIN/NANO"}, ""},
      {"a DOS path is no program name", {"PATH=C:\\", "EDITOR=C:\\BIN\\NANO"}, ""},
      {"a host path not there", {"EDITOR=" + host + "/EDIT/NANO"}, ""},
      {"empty", {"PATH=C:\\BIN", "EDITOR="}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditorFromEnvironment(disk(), c.environment), c.offered) << c.what;
  }
}

// A path longer than the setup field holds is not offered: a cut one would name another file.
TEST_F(OfferedEditorTest, APathTooLongForTheFieldIsNotOffered) {
  const std::string deep = "C:\\EDIT\\ABCDEFGH\\ABCDEFGH\\ABCDEF";  // 32 characters with "\JOE"
  std::filesystem::create_directories(hostDir() + "/EDIT/ABCDEFGH/ABCDEFGH/ABCDEF");
  // The file must exist, so that the empty result comes from the length check and not from a
  // failed lookup.
  e2e::WriteHostFile(hostDir() + "/EDIT/ABCDEFGH/ABCDEFGH/ABCDEF/JOE", "");
  EXPECT_EQ(EditorFromEnvironment(disk(), {"PATH=" + deep, "EDITOR=joe"}), "");
}

// The setup record's editor is replaced only when it names no file.
TEST_F(OfferedEditorTest, OnlyAMissingEditorIsReplaced) {
  struct Case {
    std::string editorPath, expected;
  };
  // An empty path skips the lookup. The two missing paths must look up without an error, since an
  // error would keep them.
  const std::vector<Case> cases = {
      {"Z:\\USR\\BIN\\NOSUCHED", "C:\\BIN\\NANO"},
      {"C:\\NOSUCH\\VI", "C:\\BIN\\NANO"},
      {"", "C:\\BIN\\NANO"},
      {"C:\\EDIT\\JOE", "C:\\EDIT\\JOE"},  // there: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editorPath);
    Restart();
    // NANO can be found in every case, so JOE stays only because its own file exists.
    host().SetEnvironment({"PATH=C:\\BIN", "EDITOR=nano"});
    setup().SetEditorPath(c.editorPath);
    Open();
    OfferEditorFromEnvironment(tav());
    EXPECT_EQ(tav().store.setup.EditorPath(), c.expected);
  }
}

}  // namespace
}  // namespace bv
