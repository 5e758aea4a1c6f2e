#include "host/process/program_start.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "host/disk/scratch_directory.h"

namespace bv {
namespace {

TEST(ProgramStart, TailSplitsAtBlanks) {
  struct Case {
    std::string tail;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"   ", {}},
      {" DEFAULT.A01", {"DEFAULT.A01"}},
      {" /F  C:\\TAV\\X.C03 ", {"/F", "C:\\TAV\\X.C03"}},
      {"\t-q\t-x", {"-q", "-x"}},
      {" a;b|c $HOME", {"a;b|c", "$HOME"}},  // no shell: these are plain characters
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandTail(c.tail), c.words) << c.tail;
}

TEST(ProgramStart, HostErrorsBecomeDosCodes) {
  struct Case {
    int hostError;
    int dosCode;
  };
  const std::vector<Case> cases = {
      {ENOENT, 2},   {ENOTDIR, 2},  {EACCES, 5}, {EPERM, 5},  {ENOMEM, 8},     {E2BIG, 10},
      {ENOEXEC, 11}, {ELIBBAD, 11}, {EISDIR, 5}, {ENOSYS, 1}, {EOPNOTSUPP, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(StartErrorCode(c.hostError), c.dosCode) << c.hostError;
}

class SpawnTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeScratchDirectory("bv-spawn"); }
  void TearDown() override { RemoveScratchDirectory(dir_); }
  std::string Write(const std::string& name, const std::string& text, mode_t mode) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
    return path;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

TEST_F(SpawnTest, RunsTheProgramWithItsArgumentsAndTheEnvironment) {
  std::string script = Write("show",
                             "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                             "printf '%s' \"$BV_SPAWN_TEST\" > \"$(dirname \"$0\")/env\"\n"
                             "exit 3\n",
                             0755);
  setenv("BV_SPAWN_TEST", "seen", 1);
  // A failing exit status is the child's own business: the start itself succeeded.
  EXPECT_EQ(SpawnAndWait(script, SplitCommandTail(" C:\\TAV\\DEFAULT.A01 *.* $HOME")), 0);
  unsetenv("BV_SPAWN_TEST");
  EXPECT_EQ(Read("args"), "[C:\\TAV\\DEFAULT.A01][*.*][$HOME]");
  EXPECT_EQ(Read("env"), "seen");
}

// The child starts in the directory given, whatever this process's own is; a relative name
// it is given is found there.
TEST_F(SpawnTest, RunsTheProgramInTheWorkingDirectoryGiven) {
  ASSERT_EQ(mkdir((dir_ + "/HOME").c_str(), 0755), 0);
  Write("HOME/CONFIG1.A01", "REM x\r\n", 0644);
  std::string script = Write("append",
                             "#!/bin/sh\npwd > \"$(dirname \"$0\")/cwd\"\n"
                             "printf 'ECHO EDITED\\r\\n' >> \"$1\"\n",
                             0755);
  EXPECT_EQ(SpawnAndWait(script, {"CONFIG1.A01"}, dir_ + "/HOME"), 0);
  EXPECT_EQ(Read("cwd"), dir_ + "/HOME\n");
  EXPECT_EQ(Read("HOME/CONFIG1.A01"), "REM x\r\nECHO EDITED\r\n");
  // A directory that is not there is a failed start.
  EXPECT_EQ(SpawnAndWait(script, {}, dir_ + "/NONE"), 2);
}

// A file whose name begins with "-" reaches a real program as a file, not as an option
// (touch -SX.A03 would refuse the option -S); other names stay bare.
TEST_F(SpawnTest, AFileArgumentIsNeverAnOption) {
  for (const std::string name : {"-SX.A03", "SX.A03", "S-X.A03"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FileArgument(name), name.front() == '-' ? "./" + name : name);
    ASSERT_EQ(SpawnAndWait("/usr/bin/touch", {FileArgument(name)}, dir_), 0);
    struct stat st;
    EXPECT_EQ(stat((dir_ + "/" + name).c_str(), &st), 0);
  }
}

TEST_F(SpawnTest, FailedStartsAnswerDosCodes) {
  struct Case {
    const char* what;
    std::string path;
    int code;
  };
  const std::vector<Case> cases = {
      {"missing file", dir_ + "/nothing", 2},
      {"missing directory", dir_ + "/no/such/prog", 2},
      {"not executable", Write("plain", "#!/bin/sh\nexit 0\n", 0644), 5},
      {"a directory", dir_, 5},
      {"no executable format", Write("junk", "this is no program\n", 0755), 11},
      {"missing interpreter", Write("orphan", "#!/no/such/interpreter\n", 0755), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(SpawnAndWait(c.path, {}), c.code) << c.what;
}

TEST_F(SpawnTest, NameIsNotSearchedAlongPath) {
  // "true" exists on PATH, but not as a file of the current directory.
  char* before = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_EQ(SpawnAndWait("true", {}), 2);
  EXPECT_EQ(SpawnAndWait("/bin/true", {}), 0);
  EXPECT_EQ(chdir(before), 0);
  free(before);
}

}  // namespace
}  // namespace bv
