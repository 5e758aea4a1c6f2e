#include "host/disk/drive_map_check.h"

#include <gtest/gtest.h>

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

class DriveMapCheckTest : public DiskTest {};

TEST_F(DriveMapCheckTest, UsableMapsPass) {
  MakeHostDir("c");
  MakeHostDir("d");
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

}  // namespace
}  // namespace bv
