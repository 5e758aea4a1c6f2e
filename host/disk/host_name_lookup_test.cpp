// The case-insensitive lookup gives the same match in a large directory, where a short name is
// looked for in each of its spellings, as in a small one, whose names are listed: the exact
// spelling first, else the first match in sorted order, a link that leads nowhere included,
// directories only where a directory is wanted.
#include "host/disk/host_name_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

class HostNameLookupTest : public DiskTest {
 protected:
  // A directory holding `names` (files; a name ending in "/" a directory, one ending in "@" a
  // link that leads nowhere), and `filler` other files with long names to make it large.
  std::string Directory(const std::string& relative, const std::vector<std::string>& names,
                        int filler) const {
    MakeHostDir(relative);
    for (std::string name : names) {
      const std::string path = Host(relative) + "/" + name;
      if (name.back() == '/') {
        MakeHostDir(relative + "/" + name);
      } else if (name.back() == '@') {
        name.pop_back();
        EXPECT_EQ(symlink("nowhere", (Host(relative) + "/" + name).c_str()), 0);
      } else {
        WriteHost(relative + "/" + name, "x");
      }
    }
    for (int n = 0; n < filler; ++n) {
      WriteHost(relative + "/a-long-name-of-a-program-the-host-has-" + std::to_string(n), "");
    }
    return Host(relative);
  }

  std::string MatchIn(const std::string& directory, const std::string& component,
                      bool wantDirectory) {
    HostNameLookup lookup;
    struct stat directoryStat;
    EXPECT_EQ(stat(directory.c_str(), &directoryStat), 0);
    struct stat matchStat;
    std::string match = "unset";
    EXPECT_EQ(lookup.Match(DriveContext{}, directory, component, wantDirectory, &directoryStat,
                           &matchStat, &match),
              0);
    return match;
  }
};

TEST_F(HostNameLookupTest, ALargeDirectoryAnswersAsASmallOneWithTheSameNames) {
  struct Case {
    std::vector<std::string> names;
    std::string component;
    bool wantDirectory;
    std::string match;
  };
  const Case cases[] = {
      {{"tav.cfg"}, "TAV.CFG", false, "tav.cfg"},
      {{"Tav.Cfg", "tAV.cfg", "tav.cfg"}, "TAV.CFG", false, "Tav.Cfg"},  // first in sorted order
      {{"tav.cfg", "TAV.CFG"}, "TAV.CFG", false, "TAV.CFG"},             // the exact spelling
      {{"tav.cfg@"}, "TAV.CFG", false, "tav.cfg"},  // a link that leads nowhere is a name
      {{"tav.cfg.", "tav.cf", "xtav.cfg"}, "TAV.CFG", false, ""},
      {{}, "TAV.CFG", false, ""},
      {{"bin/"}, "BIN", true, "bin"},
      {{"bin", "Bin/"}, "BIN", true, "Bin"},  // a file passed over where a directory is wanted
      {{"bin"}, "BIN", true, ""},
      {{"tav.cfg"}, "TAV.CFG.", false, "tav.cfg"},  // a final point dropped, as DOS drops it
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string small = Directory("small" + std::to_string(n), c.names, 0);
    const std::string large = Directory("large" + std::to_string(n), c.names, 1500);
    ++n;
    struct stat st;
    ASSERT_EQ(stat(large.c_str(), &st), 0);
    if (st.st_size < 32768) GTEST_SKIP() << "directories here do not grow with their names";
    EXPECT_EQ(MatchIn(small, c.component, c.wantDirectory), c.match) << c.component;
    EXPECT_EQ(MatchIn(large, c.component, c.wantDirectory), c.match) << c.component;
  }
}

TEST_F(HostNameLookupTest, AMatchFoundInALargeDirectoryIsLookedForAgainOnceItChanged) {
  const std::string large = Directory("large", {}, 1500);
  struct stat st;
  ASSERT_EQ(stat(large.c_str(), &st), 0);
  if (st.st_size < 32768) GTEST_SKIP() << "directories here do not grow with their names";
  HostNameLookup lookup;
  auto match = [&] {
    struct stat directoryStat, matchStat;
    EXPECT_EQ(stat(large.c_str(), &directoryStat), 0);
    std::string found = "unset";
    EXPECT_EQ(
        lookup.Match(DriveContext{}, large, "TAV.CFG", false, &directoryStat, &matchStat, &found),
        0);
    return found;
  };
  EXPECT_EQ(match(), "");
  // Another program puts the file there: the directory's time changes with it.
  usleep(20000);
  WriteHost("large/tav.cfg", "x");
  EXPECT_EQ(match(), "tav.cfg");
}

}  // namespace
}  // namespace bv
