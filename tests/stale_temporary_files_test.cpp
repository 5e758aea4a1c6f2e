// At start TAV removes the temporary files that runs killed on the way left in its home
// directory and in the boot drive's root, and nothing else: not the file of a process still
// running, not a name of another program, not a directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/terminal/dos_key.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

using StaleTemporaryFilesTest = TavMachine;

std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

TEST_F(StaleTemporaryFilesTest, AStartRemovesWhatKilledRunsLeftAndNothingElse) {
  AddEntry(1, "Office", "CONFIG1");
  MakeActive(1);
  // A process number no process has (above the kernel's largest), and the test's parent,
  // which runs while the test does (TAV runs inside the test's own process here).
  const std::string gone = ".bootvane-" + std::to_string(0x3fffffff) + "-1.tmp";
  const std::string running = ".bootvane-" + std::to_string(getppid()) + "-4.tmp";
  const std::string foreign[] = {".bootvane-x.tmp", ".bootvane-12-3.tmp.part", "x.tmp"};
  const std::string goneDirectory = ".bootvane-" + std::to_string(0x3fffffff) + "-2.tmp";
  std::set<std::string> kept;
  for (const std::string& directory : {hostDir(), hostDir() + "/TAV"}) {
    e2e::WriteHostFile(directory + "/" + gone, std::string(4096, 'x'));
    e2e::WriteHostFile(directory + "/" + running, "in use");
    for (const std::string& name : foreign) e2e::WriteHostFile(directory + "/" + name, "theirs");
    std::filesystem::create_directory(directory + "/" + goneDirectory);
  }
  host().PushKey(Extended(scan::kF10));
  Run();
  ASSERT_EQ(end(), End::Program);
  for (const std::string& directory : {hostDir(), hostDir() + "/TAV"}) {
    SCOPED_TRACE(directory);
    const std::set<std::string> names = NamesIn(directory);
    EXPECT_EQ(names.count(gone), 0u);
    EXPECT_EQ(names.count(running), 1u);
    for (const std::string& name : foreign) EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_EQ(names.count(goneDirectory), 1u);
  }
}

}  // namespace
}  // namespace bv
