#include <sys/stat.h>

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

TEST(DosWildcardTest, MatchesAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"*.*", "AUTOEXEC.BAT", true},
      {"*.*", "README", true},  // also names without an extension
      {"*.*", ".", true},
      {"*", "README", true},
      {"*", "README.TXT", false},  // "*" alone leaves the extension blank
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"*.BAT", "AUTOEXEC.BAT", true},
      {"*.BAT", "AUTOEXEC.BAK", false},
      {"*.bat", "AUTOEXEC.BAT", true},  // case does not matter
      {"AUTO*.BAT", "AUTOEXEC.BAT", true},
      {"*EXEC.BAT", "CONFIG.BAT", true},  // "*" fills the rest of its part: the rest is ignored
      {"AUTOEXEC.*", "AUTOEXEC", true},
      {"A?", "A", true},  // "?" matches one character or none at the end of a part
      {"A?", "AB", true},
      {"A?", "ABC", false},
      {"A?C", "AC", false},  // ... but not none in the middle
      {"A?C", "ABC", true},
      {"*.B?", "X.B", true},
      {"*.?", "X", true},
      {"*.?", "X.AB", false},
      {"????????.???", "TAV.CFG", true},
      {"TAV.CFG", "TAV.CFG", true},
      {"TAV.CFG", "TAV.CF", false},
      {"TAV.CFG", "TAVX.CFG", false},
      {"DEFAULT.A??", "DEFAULT.A01", true},
      {"DEFAULT.A??", "DEFAULT.C01", false},
      {"LONGNAMES.TXTX", "LONGNAME.TXT", true},  // DOS drops what is past 8 and 3
      {"", "README", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

TEST(DosWildcardTest, HostNamesDosCanSee) {
  struct Case {
    const char* host;
    const char* dos;
  };
  const std::vector<Case> cases = {
      {"autoexec.bat", "AUTOEXEC.BAT"},
      {"README", "README"},
      {"tav.A01", "TAV.A01"},
      {"a", "A"},
      {"$x~1_(2).{}", "$X~1_(2).{}"},
      {"abcdefgh.txt", "ABCDEFGH.TXT"},  // 8 and 3: the longest a DOS name has
      {"abcdefghi.txt", ""},             // 9
      {"abcdefgh", "ABCDEFGH"},
      {"abcdefghi", ""},
      {"a.abcd", ""},
      {"\x8e\x99rger.a01", "\x8e\x99RGER.A01"},  // CP437 letters stay as they are
      {"\x84.txt", "\x84.TXT"},
      {"longername.txt", ""},
      {"name.text", ""},
      {"a.b.c", ""},
      {".profile", ""},
      {"README.", ""},
      {"my file", ""},
      {"caf\xc3\xa9", ""},
      {"x+y", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DosNameOfHostName(c.host), c.dos) << c.host;
}

class DosFindTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    MakeHostDir("c/tav/sub");
    WriteHost("c/tav/b.txt", "bb");
    WriteHost("c/tav/A.TXT", "a");
    WriteHost("c/tav/Tav.cfg", std::string(264, '\0'));
    WriteHost("c/tav/ro.txt", "read only");
    chmod(Host("c/tav/ro.txt").c_str(), 0444);
    WriteHost("c/tav/long-file-name.text", "invisible to DOS");
    WriteHost("c/tav/x.dat", "lower");
    WriteHost("c/tav/X.DAT", "upper!");
    WriteHost("c/root.txt", "r");
    disk_ = std::make_unique<DosDisk>("C=" + Host("c"), Host("c/tav"));
  }
  // Every entry a search delivers, as "NAME attributes size".
  std::vector<std::string> Search(const std::string& pattern, uint8_t mask, int* first = nullptr) {
    FindState state;
    FindEntry entry;
    std::vector<std::string> found;
    int result = disk_->FindFirst(pattern, mask, &state, &entry);
    if (first) *first = result;
    if (result != 0) return found;
    while (result == 0) {
      char attributes[8];
      snprintf(attributes, sizeof attributes, "%02X", entry.attributes);
      found.push_back(entry.name + " " + attributes + " " + std::to_string(entry.size));
      result = disk_->FindNext(&state, &entry);
    }
    EXPECT_EQ(result, 18);
    EXPECT_EQ(disk_->FindNext(&state, &entry), 18);  // and stays at the end
    return found;
  }
  std::unique_ptr<DosDisk> disk_;
};

TEST_F(DosFindTest, OrdinaryFilesSortedInCapitals) {
  // Directories only when asked; read-only files always; a host name that is not 8.3 never;
  // two host names differing in case are one DOS name (the capital spelling).
  EXPECT_EQ(Search("*.*", 0x00),
            (std::vector<std::string>{"A.TXT 20 1", "B.TXT 20 2", "RO.TXT 21 9", "TAV.CFG 20 264",
                                      "X.DAT 20 6"}));
  EXPECT_EQ(Search("C:\\TAV\\*.TXT", 0x20),
            (std::vector<std::string>{"A.TXT 20 1", "B.TXT 20 2", "RO.TXT 21 9"}));
  EXPECT_EQ(Search("c:\\tav\\tav.cfg", 0x20), std::vector<std::string>{"TAV.CFG 20 264"});
}

TEST_F(DosFindTest, DirectoriesAndTheOwnEntriesOfASubdirectory) {
  EXPECT_EQ(Search("C:\\TAV\\*.*", 0x37),
            (std::vector<std::string>{". 10 0", ".. 10 0", "A.TXT 20 1", "B.TXT 20 2",
                                      "RO.TXT 21 9", "SUB 10 0", "TAV.CFG 20 264", "X.DAT 20 6"}));
  EXPECT_EQ(Search("C:\\TAV\\SUB\\*.*", 0x10), (std::vector<std::string>{". 10 0", ".. 10 0"}));
  // A root has no "." and "..".
  EXPECT_EQ(Search("C:\\*.*", 0x37), (std::vector<std::string>{"ROOT.TXT 20 1", "TAV 10 0"}));
  // A directory named without a backslash lists its own entry, not its contents.
  EXPECT_EQ(Search("C:\\TAV", 0x37), std::vector<std::string>{"TAV 10 0"});
  EXPECT_EQ(Search("C:\\TAV", 0x20), std::vector<std::string>{});
}

// Of host names that differ only in case and none in capitals, the first in sorted order is
// the one seen; each entry is looked at when the search reaches it, so a file gone since the
// search began is passed over and one changed since shows as it is then.
TEST_F(DosFindTest, CaseVariantsAndEntriesLookedAtWhenReached) {
  WriteHost("c/tav/mIx.txt", "12");
  WriteHost("c/tav/Mix.txt", "1");
  FindState state;
  FindEntry entry;
  ASSERT_EQ(disk_->FindFirst("*.TXT", 0x20, &state, &entry), 0);
  EXPECT_EQ(entry.name, "A.TXT");
  std::filesystem::remove(Host("c/tav/b.txt"));
  WriteHost("c/tav/Mix.txt", "grown");
  std::vector<std::string> rest;
  while (disk_->FindNext(&state, &entry) == 0) {
    rest.push_back(entry.name + " " + std::to_string(entry.size));
  }
  EXPECT_EQ(rest, (std::vector<std::string>{"MIX.TXT 5", "RO.TXT 9"}));
}

TEST_F(DosFindTest, NothingFound) {
  int first = 0;
  EXPECT_TRUE(Search("*.BAK", 0x37, &first).empty());
  EXPECT_EQ(first, 18);
  EXPECT_TRUE(Search("C:\\NODIR\\*.*", 0x37, &first).empty());
  EXPECT_EQ(first, 3);
  EXPECT_TRUE(Search("Q:\\*.*", 0x37, &first).empty());
  EXPECT_EQ(first, 3);
  EXPECT_TRUE(Search("*.*", 0x08, &first).empty());  // no volume labels here
  EXPECT_EQ(first, 18);
}

}  // namespace
}  // namespace bv
