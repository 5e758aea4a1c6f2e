// Disk images for the tests, made and checked by independent tools: mkfs.fat and sfdisk make
// them, fsck.fat checks the volume, mtools reads back and writes files. Every image lies in
// the test's own directory.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

#include "host/disk/disk_test_fixture.h"

namespace bv {

enum class ImageKind { kFloppy12, kHardDisk16, kHardDisk32 };

struct ShellResult {
  int status = -1;
  std::string output;  // standard output and standard error
};

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class ImageTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    WriteHost("mtoolsrc", "");
    // mtools reads no configuration of the user's, and accepts images of any geometry.
    setenv("MTOOLSRC", Host("mtoolsrc").c_str(), 1);
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
  }

  static ShellResult Shell(const std::string& command) {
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

  // Makes the image `name` of a kind in the test's directory; the drive-map value that names
  // it goes to `value`, the partition's byte offset to `offset`.
  void MakeImage(ImageKind kind, const std::string& name, uint64_t* offset) {
    const std::string path = Host(name);
    std::string command;
    *offset = 0;
    switch (kind) {
      case ImageKind::kFloppy12:
        command = "mkfs.fat -C -F 12 -n FLOPPY " + Quoted(path) + " 1440";
        break;
      case ImageKind::kHardDisk16:
        // 32 MB with one FAT16 partition at sector 2048, as sfdisk lays it out by default.
        command = "truncate -s 32M " + Quoted(path) + " && echo 'start=2048, type=6' | sfdisk -q " +
                  Quoted(path) + " && mkfs.fat -F 16 --offset 2048 " + Quoted(path) + " 31744";
        *offset = 2048 * 512;
        break;
      case ImageKind::kHardDisk32:
        command = "mkfs.fat -C -F 32 -s 1 " + Quoted(path) + " 40000";
        break;
    }
    ShellResult made = Shell(command);
    ASSERT_EQ(made.status, 0) << made.output;
  }

  // mtools' name of an image's volume.
  std::string Mtools(const std::string& name, uint64_t offset) const {
    return Quoted(Host(name) + (offset != 0 ? "@@" + std::to_string(offset) : ""));
  }

  // fsck.fat's report on the volume; "" when it finds nothing wrong. A partition is checked
  // in a copy of its own, as fsck.fat reads whole devices.
  std::string FsckProblems(const std::string& name, uint64_t offset) {
    std::string volume = Host(name);
    if (offset != 0) {
      volume = Host(name + ".volume");
      ShellResult copied = Shell("dd status=none bs=512 skip=" + std::to_string(offset / 512) +
                                 " if=" + Quoted(Host(name)) + " of=" + Quoted(volume));
      if (copied.status != 0) return copied.output;
    }
    ShellResult checked = Shell("fsck.fat -n " + Quoted(volume));
    return checked.status == 0 ? "" : checked.output;
  }
};

}  // namespace bv
