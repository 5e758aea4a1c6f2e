// The independent tools the image tests check this program's FAT code with: a shell command's
// status and output (mkfs.fat and sfdisk make images, mtools reads and writes their files) and
// fsck.fat's check of a volume; and the scratch directory of a test of the FAT code itself,
// which every path it hands them lies in.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace bv {

struct ShellResult {
  int status = -1;
  std::string output;  // standard output and standard error
};

// A word for the shell, whatever it holds.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline ShellResult RunShell(const std::string& command) {
  ShellResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// fsck.fat's report on the volume `offset` bytes into the image `image`; "" when it finds
// nothing wrong. A partition is checked in a copy of its own made at `copy`, as fsck.fat reads
// whole devices.
inline std::string FsckProblemsOf(const std::string& image, uint64_t offset,
                                  const std::string& copy) {
  std::string volume = image;
  if (offset != 0) {
    volume = copy;
    ShellResult copied = RunShell("dd status=none bs=512 skip=" + std::to_string(offset / 512) +
                                  " if=" + Quoted(image) + " of=" + Quoted(volume));
    if (copied.status != 0) return copied.output;
  }
  ShellResult checked = RunShell("fsck.fat -n " + Quoted(volume));
  return checked.status == 0 ? "" : checked.output;
}

// A test of the FAT code: a fresh directory under /tmp for its images, removed when it ends, and
// mtools set to read no configuration of the user's and to accept images of any geometry.
class FatScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bv-fat-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(RunShell(": > " + Quoted(Path("mtoolsrc"))).status, 0);
    setenv("MTOOLSRC", Path("mtoolsrc").c_str(), 1);
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
  }
  void TearDown() override {
    std::error_code ignored;
    if (dir_.rfind("/tmp/bv-fat-", 0) == 0) std::filesystem::remove_all(dir_, ignored);
  }

  // The path of a name in the test's directory.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs a command that must succeed (mkfs.fat, mtools), failing the test with its output.
  void MustRun(const std::string& command) {
    ShellResult r = RunShell(command);
    ASSERT_EQ(r.status, 0) << command << ":\n" << r.output;
  }

  std::string dir_;
};

}  // namespace bv
