/*
 * Decodes the two fresh-installation images with the record classes, then holds a built
 * distribution folder against them. The first two tests work in memory alone. The third needs
 * BOOTVANE_BUILD to name a build folder; it compares the data files with images made on the spot,
 * the documents with their originals in the source tree, and the execute permission of the copies.
 */
#include "store/distribution_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bv {
namespace {

TEST(DistributionDataTest, TheSetupFileOfAFreshInstallation) {
  SetupRecord r;
  r.bytes = DistributedSetupRecord();
  EXPECT_EQ(r.RunCount(), 0u);  // the first start runs the first-run set-up
  EXPECT_EQ(r.ActiveDescription(), "Default Configuration");
  EXPECT_EQ(r.ActiveAutoexecExt(), "A01");  // the DEFAULT configuration lives in slot 1
  EXPECT_EQ(r.ActiveConfigExt(), "C01");
  EXPECT_EQ(r.BootDrive(), "C:\\");
  EXPECT_EQ(r.HomeDirectory(), "C:\\TAV");
  EXPECT_EQ(r.RebootMode(), "W");
  EXPECT_EQ(r.EditorPath(), "Z:\\USR\\BIN\\VI");
  EXPECT_EQ(r.RootReadOnly(), "N");
  EXPECT_EQ(r.UsingCache(), "N");
  EXPECT_EQ(r.CacheFileName(), "");
  EXPECT_EQ(r.CacheFlushCommand(), "");
  // The reserved area must be zero throughout; the index is printed so that a stray byte can be
  // found.
  for (size_t i = setup_offset::kReserved;
       i < setup_offset::kReserved + setup_offset::kReservedSize; ++i) {
    EXPECT_EQ(r.bytes[i], 0) << i;
  }
}

TEST(DistributionDataTest, TheListFileOfAFreshInstallation) {
  std::vector<uint8_t> list = DistributedConfigList();
  ASSERT_EQ(list.size(), 20 * kConfigEntrySize);
  for (int n = 1; n <= kSlotCount; ++n) {
    SCOPED_TRACE(n);
    ConfigEntry e;
    // The size check above keeps this copy inside the list. A record is 2560 / 20 = 128 bytes, so
    // slot 3 is read from byte 2 * 128 = 256.
    std::copy_n(list.begin() + (n - 1) * kConfigEntrySize, kConfigEntrySize, e.bytes.begin());
    EXPECT_EQ(e.Description(), "");
    EXPECT_EQ(e.FileName(), "");
    EXPECT_EQ(e.Password(), "");
    EXPECT_EQ(e.AutoexecSize(), 0u);
    EXPECT_EQ(e.AutoexecExt(), SlotExtensions(n).autoexecExt);
    EXPECT_EQ(e.ConfigExt(), SlotExtensions(n).configExt);
  }
}

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, not an error, so callers see a missing file as a mismatch.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The build's dist/ folder holds the set INSTALL reads, the data files made by this code.
TEST(DistributionDataTest, TheBuildsDistributionSet) {
  const char* build = std::getenv("BOOTVANE_BUILD");
  // TAV.CF_ stands for the whole set: without it the test is skipped, but once it exists any other
  // file that is absent is a failure.
  if (build == nullptr || !std::filesystem::exists(std::string(build) + "/dist/TAV.CF_")) {
    GTEST_SKIP() << "the distribution set has not been built";
  }
  std::string dist = std::string(build) + "/dist/";
  auto setup = DistributedSetupRecord();
  EXPECT_EQ(ReadWhole(dist + "TAV.CF_"), std::string(setup.begin(), setup.end()));
  auto list = DistributedConfigList();
  EXPECT_EQ(ReadWhole(dist + "TAV.DA_"), std::string(list.begin(), list.end()));
  // The documents hold exactly the bytes of the installed files, under their distribution
  // names; the programs keep their execute permission through the copies. The source tree is
  // the one this test was compiled from.
  const std::string source = std::filesystem::path(__FILE__).parent_path().parent_path();
  struct Document {
    const char* installed;
    const char* distributed;
    bool runnable;
  };
  for (const Document& d : std::vector<Document>{{"TAV262.DOC", "TAV262.DO_", false},
                                                 {"ERROR.FRM", "ERROR.FR_", false},
                                                 {"README", "README._", false},
                                                 {"README.COM", "README.CO_", true},
                                                 {"UPGRADE.EXE", "UPGRADE.EX_", true},
                                                 {"HISTORY.DOC", "HISTORY.DO_", false}}) {
    SCOPED_TRACE(d.distributed);
    std::string original = ReadWhole(source + "/install/dist/" + d.installed);
    // Without this check a missing original and a missing copy would both read as empty and
    // compare equal.
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(ReadWhole(dist + d.distributed), original);
    struct stat st;
    ASSERT_EQ(stat((dist + d.distributed).c_str(), &st), 0);
    // Checked both ways: a document that gained the owner's execute bit fails just as a program
    // that lost it does.
    EXPECT_EQ((st.st_mode & S_IXUSR) != 0, d.runnable);
  }
  for (const char* program : {"TAV.EX_", "INSTALL.EXE"}) {
    struct stat st;
    ASSERT_EQ(stat((dist + program).c_str(), &st), 0) << program;
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << program << " must stay runnable";
  }
}

}  // namespace
}  // namespace bv
