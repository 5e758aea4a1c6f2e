#include "startup/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "host/disk/scratch_directory.h"
#include "host/process/program_end.h"
#include "host/virtual_host.h"
#include "store/distribution_data.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// A DOS machine with drives C: and D: in a fresh temporary directory.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchDirectory("bv-startup");
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "d");
  }
  void TearDown() override { RemoveScratchDirectory(root_.string()); }
  // Drives C: and D: empty again, for the next case of a table.
  void FreshDrives() {
    for (const char* drive : {"c", "d"}) {
      fs::remove_all(root_ / drive);
      fs::create_directories(root_ / drive);
    }
  }

  std::string Drives() const {
    return "C=" + (root_ / "c").string() + ";D=" + (root_ / "d").string();
  }

  // An installed TAV in a host directory: the distributed setup and list files.
  void Install(const fs::path& dir, const std::array<uint8_t, kSetupRecordSize>& setup) {
    fs::create_directories(dir);
    WriteBytes(dir / "TAV.CFG", std::vector<uint8_t>(setup.begin(), setup.end()));
    WriteBytes(dir / "TAV.DAT", DistributedConfigList());
  }
  // An installation in use: started before, so neither the first-run set-up nor the setup
  // screen comes up.
  void Install(const fs::path& dir) {
    SetupRecord used;
    used.bytes = DistributedSetupRecord();
    used.SetRunCount(kUsedRunCount);
    Install(dir, used.bytes);
  }
  static constexpr uint32_t kUsedRunCount = 3;

  static void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // Starts TAV in the host directory `cwd` with the given PATH; answers how it ended.
  void Start(const fs::path& cwd, const std::string& path) {
    tav_.reset();  // the screen tells its host when it goes: the old host must still be there
    host_ = std::make_unique<VirtualHost>(Drives(), cwd.string());
    if (!path.empty()) host_->SetEnvironment({"COMSPEC=C:\\COMMAND.COM", "PATH=" + path});
    // The main screen, where there is one, is left with F10.
    host_->PushKey(Extended(scan::kF10));
    tav_ = std::make_unique<Tav>(*host_);
    try {
      RunTav(*tav_);
      FAIL() << "TAV returned instead of ending";
    } catch (const ProgramEnd& end) {
      exitCode_ = end.code;
    } catch (const RuntimeFailure& failure) {
      failure_ = failure.number;
    }
  }

  fs::path root_;
  std::unique_ptr<VirtualHost> host_;
  std::unique_ptr<Tav> tav_;
  int exitCode_ = -1;
  int failure_ = 0;
};

TEST_F(StartupTest, NotInstalledShowsTheTwoLinesAndEndsWithZero) {
  Start(root_ / "c", "");
  EXPECT_EQ(exitCode_, 0);
  const Screen& s = tav_->screen;
  EXPECT_EQ(RowText(s, 1, 1, 38), "Bootvane v2.62 Has Not Been Installed.");
  EXPECT_EQ(RowText(s, 2, 1, 38), "Type INSTALL \xAE\xD9 To Begin Installation.");
  EXPECT_EQ(s.grid.At(1, 1).attr, 0x07);
  EXPECT_EQ(RowText(s, 3), std::string(80, ' '));
  EXPECT_EQ(s.grid.cursorRow, 3);
  EXPECT_EQ(s.grid.cursorColumn, 1);
  EXPECT_FALSE(s.grid.cursor.Hidden());
}

// Where the home directory ends up after the PATH search, and what LoadSetup records.
TEST_F(StartupTest, PathSearchMakesTheLastDirectoryHoldingTheSetupFileCurrent) {
  struct Case {
    const char* name;
    std::vector<const char*> installed;  // host directories below the machine root
    const char* startIn;
    const char* path;
    const char* home;
  };
  const std::vector<Case> cases = {
      {"found along PATH from another drive", {"c/TAV"}, "d", "C:\\DOS;C:\\TAV", "C:\\TAV"},
      {"the last of two wins", {"c/TAV", "d/OLDTAV"}, "c", "C:\\TAV;D:\\OLDTAV", "D:\\OLDTAV"},
      {"empty entries are skipped", {"c/TAV"}, "d", "C:\\DOS;;C:\\TAV;", "C:\\TAV"},
      {"an entry without a drive", {"c/TAV"}, "c", "\\TAV", "C:\\TAV"},
      {"mixed case on disk", {"c/tav"}, "d", "C:\\TAV", "C:\\TAV"},
      {"no PATH: the start directory", {"d/HERE"}, "d/HERE", "", "D:\\HERE"},
      {"a later entry without the file changes nothing",
       {"c/TAV"},
       "d",
       "C:\\TAV;C:\\DOS",
       "C:\\TAV"},
      // Relative entries are taken from the drive and directory made current before them.
      {"a drive-less entry after a change of drive",
       {"c/X", "c/TAV"},
       "d",
       "C:\\X;\\TAV",
       "C:\\TAV"},
      {"a relative entry", {"c/A", "c/A/B"}, "d", "C:\\A;B", "C:\\A\\B"},
      {"a drive with a relative path", {"c/TAV"}, "d", "C:TAV", "C:\\TAV"},
      {"a trailing backslash", {"c/TAV"}, "d", "C:\\TAV\\", "C:\\TAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDrives();
    for (const char* dir : c.installed) Install(root_ / dir);
    Start(root_ / c.startIn, c.path);
    ASSERT_EQ(failure_, 0);
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(host_->Disk().CurrentDirectory(), c.home);
    SetupRecord after;
    auto bytes = ReadBytes(root_ / c.installed.back() / "TAV.CFG");
    ASSERT_EQ(bytes.size(), kSetupRecordSize);
    std::copy(bytes.begin(), bytes.end(), after.bytes.begin());
    EXPECT_EQ(after.HomeDirectory(), c.home);
  }
}

// The setup file is found under any spelling of its name (a copy made as tav.cfg), and the
// last entry holding it is the home whatever the spellings of the others.
TEST_F(StartupTest, PathSearchFindsTheSetupFileUnderAnySpelling) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> installed;  // directory, setup file name
    const char* path;
    const char* home;
  };
  const std::vector<Case> cases = {
      {"another spelling alone", {{"c/TAV", "tav.cfg"}}, "C:\\DOS;C:\\TAV", "C:\\TAV"},
      {"its own name before a later other spelling",
       {{"c/TAV", "TAV.CFG"}, {"c/B", "tav.cfg"}},
       "C:\\TAV;C:\\B",
       "C:\\B"},
      {"its own name before a later other spelling on another drive",
       {{"c/TAV", "TAV.CFG"}, {"d/OLD", "tav.cfg"}},
       "C:\\TAV;D:\\OLD;C:\\DOS",
       "D:\\OLD"},
      {"another spelling before a later own name",
       {{"c/A", "Tav.Cfg"}, {"d/B", "TAV.CFG"}},
       "C:\\A;D:\\B",
       "D:\\B"},
      {"of two other spellings the last",
       {{"c/A", "tav.cfg"}, {"d/B", "Tav.Cfg"}},
       "C:\\A;D:\\B;C:\\DOS",
       "D:\\B"},
      // A relative entry is taken from the directory made current before it.
      {"another spelling in a relative entry after its own name",
       {{"c/A", "TAV.CFG"}, {"c/A/B", "tav.cfg"}},
       "C:\\A;B",
       "C:\\A\\B"},
      {"a directory of that name is no setup file",
       {{"c/A", "TAV.CFG"}, {"c/B/tav.cfg", "TAV.CFG"}},
       "C:\\A;C:\\B",
       "C:\\A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDrives();
    for (const auto& [dir, name] : c.installed) {
      Install(root_ / dir);
      if (std::string(name) != "TAV.CFG") fs::rename(root_ / dir / "TAV.CFG", root_ / dir / name);
    }
    Start(root_ / "d", c.path);
    ASSERT_EQ(failure_, 0);
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(host_->Disk().CurrentDirectory(), c.home);
  }
}

TEST_F(StartupTest, EveryPathEntryIsSearchedBeyondTheTwentieth) {
  std::string path;
  for (int i = 1; i <= 30; ++i) path += "C:\\DIR" + std::to_string(i) + ";";
  Install(root_ / "c" / "DIR27");
  Start(root_ / "d", path);
  EXPECT_EQ(exitCode_, 0);
  EXPECT_EQ(host_->Disk().CurrentDirectory(), "C:\\DIR27");
}

TEST_F(StartupTest, APathLongerThanAnEnvironmentStringIsSearchedToItsEnd) {
  std::string path;
  for (int i = 1; i <= 40; ++i) path += "Z:\\USR\\LOCAL\\BIN" + std::to_string(i) + ";";
  path += "C:\\TAV";
  ASSERT_GT(path.size(), 255u);
  Install(root_ / "c" / "TAV");
  Start(root_ / "d", path);
  EXPECT_EQ(exitCode_, 0);
  EXPECT_EQ(host_->Disk().CurrentDirectory(), "C:\\TAV");
}

TEST_F(StartupTest, SetupRecordSurvivesStartByteForByteButHomeAndRunCount) {
  auto setup = DistributedSetupRecord();
  // Garbage after every text and in the reserved bytes.
  SetupRecord record;
  record.bytes = setup;
  for (size_t i = 0; i < kSetupRecordSize; ++i) {
    if (i < 194 || i >= 198) record.bytes[i] = static_cast<uint8_t>(0xA5 ^ i);
  }
  record.SetBootDrive("C:\\");
  record.SetHomeDirectory("C:\\ELSEWHERE");
  record.SetActiveDescription("Work");
  record.SetRunCount(7);
  Install(root_ / "c" / "TAV", record.bytes);
  Start(root_ / "c" / "TAV", "");
  ASSERT_EQ(failure_, 0);

  auto after = ReadBytes(root_ / "c" / "TAV" / "TAV.CFG");
  ASSERT_EQ(after.size(), kSetupRecordSize);
  SetupRecord expected = record;
  expected.SetHomeDirectory("C:\\TAV");
  expected.SetRunCount(8);
  EXPECT_EQ(std::vector<uint8_t>(expected.bytes.begin(), expected.bytes.end()), after);
}

// A store that is there but broken ends with the run-time error report, and nothing is
// written: a setup file shorter than its record, a setup file without its list file.
TEST_F(StartupTest, BrokenStoreEndsWithTheRuntimeErrorReport) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    int number;
  };
  const std::vector<Case> cases = {
      {"setup file of 100 bytes",
       [](const fs::path& dir) { WriteBytes(dir / "TAV.CFG", std::vector<uint8_t>(100, 0)); }, 100},
      {"no list file", [](const fs::path& dir) { fs::remove(dir / "TAV.DAT"); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "c");
    const fs::path dir = root_ / "c" / "TAV";
    Install(dir);
    c.damage(dir);
    const auto before = ReadBytes(dir / "TAV.CFG");
    exitCode_ = -1;
    failure_ = 0;
    Start(dir, "");
    EXPECT_EQ(failure_, c.number);
    EXPECT_EQ(exitCode_, -1);
    EXPECT_EQ(ReadBytes(dir / "TAV.CFG"), before);
  }
}

// HomeDirectory holds 30 characters: a home of 30 runs and is recorded, a longer one is
// refused before anything is written. The message never loses part of a path so long that
// its line runs on into the next row.
TEST_F(StartupTest, HomeDirectoryLongerThanThirtyCharactersIsRefused) {
  struct Case {
    const char* dir;  // below drive C:
    bool refused;
  };
  const std::vector<Case> cases = {
      {"AAAAAAAA/BBBBBBBB/CCCCCCC/D", false},  // 30 characters
      {"AAAAAAAA/BBBBBBBB/CCCCCCCC/D", true},  // 31
      {"BOOTVANE/INSTALLS/VERSION2/TAVHOME", true},
      {"AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG", true},  // 65
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    fs::remove_all(root_ / "c");
    fs::create_directories(root_ / "c");
    const fs::path dir = root_ / "c" / c.dir;
    Install(dir);
    const auto before = ReadBytes(dir / "TAV.CFG");
    std::string home = "C:\\" + std::string(c.dir);
    std::replace(home.begin(), home.end(), '/', '\\');
    Start(dir, "");
    ASSERT_EQ(failure_, 0);
    EXPECT_EQ(exitCode_, 0);
    SetupRecord after;
    const auto bytes = ReadBytes(dir / "TAV.CFG");
    ASSERT_EQ(bytes.size(), kSetupRecordSize);
    std::copy(bytes.begin(), bytes.end(), after.bytes.begin());
    if (!c.refused) {
      EXPECT_EQ(after.HomeDirectory(), home);
      EXPECT_EQ(after.RunCount(), kUsedRunCount + 1);
      continue;
    }
    EXPECT_EQ(bytes, before);
    const Screen& s = tav_->screen;
    const std::string first = "TAV Cannot Run From " + home;
    const int rows = (static_cast<int>(first.size()) + kScreenColumns - 1) / kScreenColumns;
    EXPECT_EQ(RowText(s, 1, 1, static_cast<int>(first.size())), first);
    EXPECT_EQ(RowText(s, 1 + rows, 1, 61),
              "The TAV Directory Path Must Not Be Longer Than 30 Characters.");
    EXPECT_EQ(s.grid.cursorRow, 2 + rows);
    EXPECT_EQ(s.grid.cursorColumn, 1);
  }
}

}  // namespace
}  // namespace bv
