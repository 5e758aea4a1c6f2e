#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/disk/disk_fixture.h"

namespace bv {
namespace {

class KeptFileTest : public TwoDriveDiskTest {
 protected:
  // Record `index` of 4-byte records, read through the kept file.
  std::string Record(KeptFile& file, uint32_t index, int* error = nullptr) {
    uint8_t record[4] = {};
    const int result = disk().ReadKeptRecord(&file, sizeof record, index, record);
    if (error != nullptr) *error = result;
    return result == 0 ? std::string(reinterpret_cast<char*>(record), sizeof record) : "";
  }
  // A new file put over the host file in one rename, as another program replaces it.
  void ReplaceOnHost(const std::string& relative, const std::string& bytes) {
    WriteHost(relative + ".new", bytes);
    std::filesystem::rename(Host(relative + ".new"), Host(relative));
  }
};

// What a kept file reads after the file was changed behind it: the same as a read by name
// would, once this disk changed something or the program waited.
TEST_F(KeptFileTest, ReadsWhatTheNameNamesAfterAChange) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* second;  // record 1 afterwards
  };
  const std::vector<Case> cases = {
      {"replaced by this disk",
       [this] {
         const uint8_t record[4] = {'N', 'E', 'W', '1'};
         ASSERT_EQ(disk().WriteRecord("C:\\TAV\\LIST.DAT", 4, 1, record), 0);
       },
       "NEW1"},
      {"replaced by another program, then a wait",
       [this] {
         ReplaceOnHost("c/tav/list.dat", "AAAAOTH1");
         disk().NoteTimePassed();
       },
       "OTH1"},
      {"written in place by another program, then a wait",
       [this] {
         std::fstream f(Host("c/tav/list.dat"), std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4);
         f << "INP1";
         f.close();
         disk().NoteTimePassed();
       },
       "INP1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHost("c/tav/list.dat", "AAAABBBB");
    KeptFile file;
    ASSERT_EQ(disk().OpenKept("C:\\TAV\\LIST.DAT", &file), 0);
    EXPECT_EQ(Record(file, 0), "AAAA");
    EXPECT_EQ(Record(file, 1), "BBBB");
    c.change();
    EXPECT_EQ(Record(file, 1), c.second);
    EXPECT_EQ(Record(file, 0), "AAAA");
  }
}

TEST_F(KeptFileTest, FailsAsAReadByNameWould) {
  int error = 0;
  KeptFile file;
  EXPECT_EQ(disk().OpenKept("C:\\TAV\\NONE.DAT", &file), 2);
  EXPECT_EQ(disk().OpenKept("C:\\NODIR\\NONE.DAT", &file), 3);
  EXPECT_EQ(disk().OpenKept("C:\\TAV", &file), 5);
  EXPECT_EQ(Record(file, 0, &error), "");
  EXPECT_EQ(error, 5);  // the name it was asked for last still names a directory

  WriteHost("c/tav/list.dat", "AAAABB");
  ASSERT_EQ(disk().OpenKept("C:\\TAV\\LIST.DAT", &file), 0);
  Record(file, 1, &error);
  EXPECT_EQ(error, 100);  // a record not wholly in the file

  // Gone since it was opened: no record, and nothing made anew.
  std::filesystem::remove(Host("c/tav/list.dat"));
  disk().NoteTimePassed();
  Record(file, 0, &error);
  EXPECT_EQ(error, 2);
  EXPECT_FALSE(std::filesystem::exists(Host("c/tav/list.dat")));

  KeptFile never;
  Record(never, 0, &error);
  EXPECT_EQ(error, 103);
}

TEST_F(KeptFileTest, RefreshTellsWhetherTheOwnerMayWrite) {
  WriteHost("c/tav/list.dat", "AAAA");
  KeptFile file;
  ASSERT_EQ(disk().OpenKept("C:\\TAV\\LIST.DAT", &file), 0);
  bool readOnly = true;
  EXPECT_EQ(disk().RefreshKept(&file, &readOnly), 0);
  EXPECT_FALSE(readOnly);
  chmod(Host("c/tav/list.dat").c_str(), 0444);
  EXPECT_EQ(disk().RefreshKept(&file, &readOnly), 0);
  EXPECT_TRUE(readOnly);
}

}  // namespace
}  // namespace bv
