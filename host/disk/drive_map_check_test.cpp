#include "host/disk/drive_map_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

class DriveMapCheckTest : public DiskTest {};

TEST_F(DriveMapCheckTest, UsableMapsPass) {
  MakeHostDir("c");
  MakeHostDir("d");
  // Also covers a small letter, a trailing slash, the host's root, and a path with ".." that the
  // host resolves.
  for (const std::string& drives :
       {std::string(""), "C=" + Host("c"), "c=" + Host("c") + ";D=" + Host("d") + "/",
        // Empty entries, as a trailing ";" leaves, are no entries at all.
        "C=" + Host("c") + ";;D=" + Host("d") + ";", std::string("Z=/"),
        "C=" + Host("c") + "/../d"}) {
    EXPECT_EQ(DriveMapProblem(drives), "") << drives;
  }
}

TEST_F(DriveMapCheckTest, TheFirstUnusableEntryIsNamed) {
  MakeHostDir("c");
  WriteHost("file", "x");
  const std::string c = Host("c");
  struct Case {
    std::string drives, line;
  };
  // A plain file is judged as a disk image, hence the message about its size. The blank after ";"
  // belongs to the next entry, which puts its "=" at position 2. In the last case both entries are
  // relative, and just the first is reported.
  const Case cases[] = {
      {"C=" + Host("file"),
       "BOOTVANE_DRIVES entry \"C=" + Host("file") + "\": the image is too small to hold a disk"},
      {"C=", "BOOTVANE_DRIVES entry \"C=\": there is no directory after the ="},
      {"=" + c,
       "BOOTVANE_DRIVES entry \"=" + c + "\": a drive is one letter, A to Z, before the ="},
      {"1=" + c,
       "BOOTVANE_DRIVES entry \"1=" + c + "\": a drive is one letter, A to Z, before the ="},
      {"C=" + c + "; D=" + c,
       "BOOTVANE_DRIVES entry \" D=" + c + "\": a drive is one letter, A to Z, before the ="},
      // The letter's case does not make another drive.
      {"c=" + c + ";D=" + c + ";C=/", "BOOTVANE_DRIVES entry \"C=/\": drive C: is mapped twice"},
      {"C=rel;D=also-rel",
       "BOOTVANE_DRIVES entry \"C=rel\": the directory must be an absolute "
       "path (start with /)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveMapProblem(c.drives), c.line) << c.drives;
}

// The bytes this process has read so far, as the kernel counts them.
uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

TEST_F(DriveMapCheckTest, AnImageIsCheckedByItsBootSectorNotItsWholeTable) {
  // FAT32 of 512-byte clusters: a table of about 320 KB, which the run reads as it needs it.
  const std::string image = Host("disk.img");
  ASSERT_EQ(system(("mkfs.fat -C -F 32 -s 1 '" + image + "' 40000 >/dev/null 2>&1").c_str()), 0);
  const uint64_t before = BytesReadSoFar();
  EXPECT_EQ(DriveMapProblem("C=" + image), "");
  EXPECT_LT(BytesReadSoFar() - before, 16u * 1024) << "the boot sector and one table sector";
}

}  // namespace
}  // namespace bv
