// Disk images as drives for the tests of the disk, made and checked by independent tools:
// mkfs.fat and sfdisk make them, fsck.fat checks the volume, mtools reads back and writes
// files (image_tools_fixture.h). Every image lies in the test's own directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "host/disk/disk_fixture.h"
#include "host/disk/fat/image_tools_fixture.h"

namespace bv {

enum class ImageKind { kFloppy12, kHardDisk16, kHardDisk32 };

class ImageTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    WriteHost("mtoolsrc", "");
    // mtools reads no configuration of the user's, and accepts images of any geometry.
    setenv("MTOOLSRC", Host("mtoolsrc").c_str(), 1);
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
  }

  static ShellResult Shell(const std::string& command) { return RunShell(command); }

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
    return FsckProblemsOf(Host(name), offset, Host(name + ".volume"));
  }
};

}  // namespace bv
