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
    std::copy_n(list.begin() + (n - 1) * kConfigEntrySize, kConfigEntrySize, e.bytes.begin());
    EXPECT_EQ(e.Description(), "");
    EXPECT_EQ(e.FileName(), "");
    EXPECT_EQ(e.Password(), "");
    EXPECT_EQ(e.AutoexecSize(), 0u);
    EXPECT_EQ(e.AutoexecExt(), SlotExtensions(n).autoexecExt);
    EXPECT_EQ(e.ConfigExt(), SlotExtensions(n).configExt);
  }
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The build's dist/ folder holds the set INSTALL reads, the data files made by this code.
TEST(DistributionDataTest, TheBuildsDistributionSet) {
  const char* build = std::getenv("BOOTVANE_BUILD");
  if (build == nullptr || !std::filesystem::exists(std::string(build) + "/dist/TAV.CF_")) {
    GTEST_SKIP() << "the distribution set has not been built";
  }
  std::string dist = std::string(build) + "/dist/";
  auto setup = DistributedSetupRecord();
  EXPECT_EQ(ReadWhole(dist + "TAV.CF_"), std::string(setup.begin(), setup.end()));
  auto list = DistributedConfigList();
  EXPECT_EQ(ReadWhole(dist + "TAV.DA_"), std::string(list.begin(), list.end()));
  for (const char* name : {"TAV.EX_", "TAV262.DO_", "ERROR.FR_", "README._", "README.CO_",
                           "UPGRADE.EX_", "HISTORY.DO_"}) {
    EXPECT_TRUE(std::filesystem::exists(dist + name)) << name;
  }
  struct stat st;
  ASSERT_EQ(stat((dist + "TAV.EX_").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "TAV.EX_ must stay runnable";
}

}  // namespace
}  // namespace bv
