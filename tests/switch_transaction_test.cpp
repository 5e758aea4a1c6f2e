// An activation is a transaction on every drive kind: wherever a run is killed (SIGKILL at each
// counted step of the disk, in a child process), wherever a step fails, and in every state a
// power cut can leave an image in (all writes up to a sync and any subset of the sector writes
// after it, sampled where there are many), the next start leaves the root pair one
// configuration's, the setup record naming it, no intent record behind, and fsck.fat finding
// nothing wrong but, at most, the one lost cluster of the intent record's own text. The layouts: a
// directory drive, and a FAT16 image whose root AUTOEXEC.BAT and CONFIG.SYS entries lie in two
// directory sectors (the switch takes two entry writes there) or in one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "host/terminal/dos_key.h"
#include "startup/startup.h"
#include "store/switch_intent.h"
#include "tests/fixtures/fat_image_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

enum class Layout { kDirectory, kImageTwoSectors, kImageOneSector };

const char* LayoutName(Layout layout) {
  switch (layout) {
    case Layout::kDirectory:
      return "a directory drive";
    case Layout::kImageTwoSectors:
      return "an image, root entries in two sectors";
    case Layout::kImageOneSector:
      return "an image, root entries in one sector";
  }
  return "";
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The directory sector (counted from the root directory's start) of a root entry of the
// image's FAT16 volume: its 11-byte name as the disk holds it ("CONFIG  SYS"); -1 when none.
int RootEntrySector(const std::string& imageBytes, const std::string& rawName) {
  const size_t base = image::kPartitionOffset;
  auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<uint8_t>(imageBytes[base + at])) |
           static_cast<unsigned>(static_cast<uint8_t>(imageBytes[base + at + 1])) << 8;
  };
  const unsigned bytesPerSector = u16(11), reserved = u16(14), rootEntries = u16(17),
                 sectorsPerFat = u16(22);
  const unsigned fats = static_cast<uint8_t>(imageBytes[base + 16]);
  const size_t root = base + (reserved + fats * sectorsPerFat) * size_t{bytesPerSector};
  for (unsigned i = 0; i < rootEntries; ++i) {
    const size_t at = root + i * 32;
    if (static_cast<uint8_t>(imageBytes[at]) == 0xE5) continue;
    if (imageBytes.compare(at, 11, rawName) == 0) return static_cast<int>(i * 32 / bytesPerSector);
  }
  return -1;
}

// A run killed between its writes of the two FAT copies leaves the second without the new
// chains: fsck.fat says so and uses the first, which is what every program of this system
// reads; like lost clusters it costs nothing but space, and CHKDSK or fsck.fat mends it.
std::string WithoutFatCopyDifference(std::string report) {
  for (const std::string line :
       {"FATs differ but appear to be intact.\n", "  Using first FAT.\n"}) {
    const size_t at = report.find(line);
    if (at != std::string::npos) report.erase(at, line.size());
  }
  return report;
}

// The steps a sweep tries: every one of `count` where that stays fast, else `most` of them
// spread evenly (the first and the last among them).
std::vector<uint64_t> Sampled(uint64_t count, uint64_t most) {
  std::vector<uint64_t> steps;
  if (count <= most) {
    for (uint64_t n = 1; n <= count; ++n) steps.push_back(n);
    return steps;
  }
  for (uint64_t i = 0; i < most; ++i) steps.push_back(1 + i * (count - 1) / (most - 1));
  return steps;
}

class SwitchTransactionTest : public TavMachine {
 protected:
  std::string Image() const { return hostDir() + "/hd.img"; }
  bool OnImage() const { return layout_ != Layout::kDirectory; }

  std::unique_ptr<VirtualHost> MakeHost(const std::string& drives,
                                        const std::string& workingDirectory) override {
    if (!OnImage()) return TavMachine::MakeHost(drives, workingDirectory);
    if (!std::filesystem::exists(Image())) {
      EXPECT_TRUE(image::MakeHardDisk(Image(), {"TAV"}));
    }
    auto host = std::make_unique<VirtualHost>("C=" + Image(), "/");
    std::string refusal;
    EXPECT_EQ(host->Disk().ImageRefusal(&refusal), 0) << refusal;
    EXPECT_EQ(host->Disk().ChangeDirectory("C:\\TAV"), 0);
    return host;
  }

  // A fresh machine of the layout: Office (slot 1) active and in the root, Home (slot 2) to
  // be activated; the store written, no host open.
  void Prepare(Layout layout) {
    layout_ = layout;
    Restart();
    AddEntry(1, "Office", "OFFICE");
    AddEntry(2, "Home", "HOME", "", StoredDay(30));
    if (layout == Layout::kImageTwoSectors) {
      // AUTOEXEC.BAT first, then enough files to fill its directory sector, then CONFIG.SYS.
      WriteStored("C:\\AUTOEXEC.BAT", {"REM"}, StoredDay(1));
      for (int i = 0; i < 16; ++i) {
        WriteStored("C:\\FILL" + std::to_string(10 + i) + ".TXT", {"x"}, StoredDay(1));
      }
    }
    MakeActive(1);
    WriteStore();
    EndHost();
    if (OnImage()) {
      const std::string bytes = ReadWhole(Image());
      const int a = RootEntrySector(bytes, "AUTOEXECBAT");
      const int c = RootEntrySector(bytes, "CONFIG  SYS");
      ASSERT_GE(a, 0);
      ASSERT_GE(c, 0);
      ASSERT_EQ(a != c, layout == Layout::kImageTwoSectors) << "sectors " << a << " and " << c;
    }
  }

  // The activation of Home with Enter on the main screen, on a fresh host of the machine.
  // `seam` runs once TAV is about to start (the fault seam set there). Answers the run's end.
  RunEnd Activate(const std::function<void()>& seam) {
    EndHost();  // an image's lock goes with the host before the next one opens it
    Reset();
    host().PushKey(Extended(scan::kDown));
    host().PushKey(Ordinary(13));
    Tav tav(host());
    if (seam) seam();
    return CatchRunEnd([&] { RunTav(tav); }, disk());
  }

  // The configuration whose pair the root holds: "Office", "Home" or "one file of each".
  std::string RootHolds() {
    const std::vector<uint8_t> a = Bytes("C:\\AUTOEXEC.BAT"), c = Bytes("C:\\CONFIG.SYS");
    for (int n : {1, 2}) {
      const std::string name = n == 1 ? "OFFICE" : "HOME";
      if (a == Bytes("C:\\TAV\\" + name + ".A0" + std::to_string(n)) &&
          c == Bytes("C:\\TAV\\" + name + ".C0" + std::to_string(n))) {
        return n == 1 ? "Office" : "Home";
      }
    }
    return "one file of each";
  }

  // The next run of TAV on a fresh host, and what it leaves: the main screen without the root
  // warning, the root pair Office's or Home's whole, the record naming that one, no intent
  // record left, and on an image fsck.fat finds
  // nothing wrong but at most one lost cluster. Answers the configuration ("Office", "Home").
  std::string StartAgainAndJudge() {
    EndHost();
    Reset();
    if (RootHolds() == "one file of each") ++mixedBefore_;
    {
      // The main screen comes up without the root warning (its keys would run out) and F10
      // leaves it.
      host().PushKey(Extended(scan::kF10));
      Tav tav(host());
      const RunEnd end = CatchRunEnd([&] { RunTav(tav); }, disk());
      EXPECT_EQ(end.kind, End::Program) << end.exitCode << " " << end.failureDetail;
      EXPECT_EQ(end.exitCode, 0);
    }
    FindEntry entry;
    EXPECT_EQ(disk().GetFileEntry("C:\\TAV\\TAV.SWI", &entry), kFileNotFound)
        << "an intent record is left";
    const SetupRecord record = SetupOnDisk();
    const std::string holds = RootHolds();
    EXPECT_NE(holds, "one file of each") << "the root holds half of each configuration";
    EXPECT_EQ(record.ActiveDescription(), holds) << "the record names another configuration";
    const std::string ext = holds == "Home" ? "A02" : "A01";
    EXPECT_EQ(record.ActiveAutoexecExt(), ext);
    EndHost();
    if (OnImage()) {
      // The clusters the interrupted run took for the pair are given back by the start that
      // finished it; what can stay is the one cluster of the intent record's own text, where
      // the run ended while that was written or removed.
      const std::string found = WithoutFatCopyDifference(image::FsckFindings(Image(), false));
      EXPECT_TRUE(found.empty() || found == "Reclaimed 1 unused cluster (512 bytes).\n") << found;
    }
    return holds;
  }

  // The counted steps of an uninterrupted activation.
  uint64_t CountSteps(Layout layout) {
    Prepare(layout);
    uint64_t start = 0;
    const RunEnd end = Activate([&] { start = FileOperationCount(disk()); });
    EXPECT_EQ(end.kind, End::Restart);
    const uint64_t steps = FileOperationCount(disk()) - start;
    EXPECT_EQ(StartAgainAndJudge(), "Home");
    return steps;
  }

  Layout layout_ = Layout::kDirectory;
  int mixedBefore_ = 0;  // the runs after which the root held one file of each
};

// The layouts a sweep runs over, one test each so that they run side by side: every layout;
// those where the switch takes two root writes; the images.
class SwitchKillTest : public SwitchTransactionTest, public testing::WithParamInterface<Layout> {};
class SwitchTwoRootWritesTest : public SwitchTransactionTest,
                                public testing::WithParamInterface<Layout> {};
class SwitchImageTest : public SwitchTransactionTest, public testing::WithParamInterface<Layout> {};

std::string LayoutTestName(const testing::TestParamInfo<Layout>& info) {
  switch (info.param) {
    case Layout::kDirectory:
      return "DirectoryDrive";
    case Layout::kImageTwoSectors:
      return "ImageEntriesInTwoSectors";
    case Layout::kImageOneSector:
      return "ImageEntriesInOneSector";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Layouts, SwitchKillTest,
                         testing::Values(Layout::kDirectory, Layout::kImageTwoSectors,
                                         Layout::kImageOneSector),
                         LayoutTestName);
INSTANTIATE_TEST_SUITE_P(Layouts, SwitchTwoRootWritesTest,
                         testing::Values(Layout::kDirectory, Layout::kImageTwoSectors),
                         LayoutTestName);
INSTANTIATE_TEST_SUITE_P(Layouts, SwitchImageTest,
                         testing::Values(Layout::kImageTwoSectors, Layout::kImageOneSector),
                         LayoutTestName);

TEST_P(SwitchKillTest, AKillAtEveryStepIsFinishedOrUndoneByTheNextStart) {
  {
    const Layout layout = GetParam();
    SCOPED_TRACE(LayoutName(layout));
    const uint64_t steps = CountSteps(layout);
    ASSERT_GT(steps, 8u);
    std::map<std::string, int> outcomes;
    mixedBefore_ = 0;
    const std::vector<uint64_t> tried = Sampled(steps, layout == Layout::kDirectory ? 64 : 28);
    for (uint64_t n : tried) {
      SCOPED_TRACE(testing::Message() << "killed at step " << n << " of " << steps);
      Prepare(layout);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        Activate([&] { AtNthFileOperation(disk(), static_cast<int>(n), [] { raise(SIGKILL); }); });
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed";
      ++outcomes[StartAgainAndJudge()];
    }
    std::printf(
        "%s: %zu kills of %llu steps; one file of each after %d; the next start left Office %d "
        "times, Home %d times\n",
        LayoutName(layout), tried.size(), static_cast<unsigned long long>(steps), mixedBefore_,
        outcomes["Office"], outcomes["Home"]);
    // The kills before the first root write leave Office, those after it Home; a kill between
    // the two renames or entry writes leaves one file of each, which the next start mends. One
    // sector switches both entries with one write.
    EXPECT_GT(outcomes["Office"], 0);
    EXPECT_GT(outcomes["Home"], 0);
    if (layout == Layout::kImageOneSector) {
      EXPECT_EQ(mixedBefore_, 0);
    } else {
      EXPECT_GT(mixedBefore_, 0) << "no kill fell between the two root writes";
    }
  }
}

// A step that fails: whatever the run leaves, the next start finishes or undoes it. A failure once
// the root holds Home (the record or the intent's removal not written) is finished forward, so the
// record never names the pair the root left.
TEST_P(SwitchTwoRootWritesTest, AFailedStepIsFinishedOrUndoneByTheNextStart) {
  {
    const Layout layout = GetParam();
    SCOPED_TRACE(LayoutName(layout));
    const uint64_t steps = CountSteps(layout);
    int failures = 0;
    mixedBefore_ = 0;
    const std::vector<uint64_t> tried = Sampled(steps, layout == Layout::kDirectory ? 64 : 14);
    for (uint64_t n : tried) {
      SCOPED_TRACE(testing::Message() << "step " << n << " of " << steps << " failing");
      Prepare(layout);
      const RunEnd end = Activate([&] { FailNthFileOperation(disk(), static_cast<int>(n)); });
      // A run that goes on after its failure (a directory's sync after the renames, an old
      // chain an image could not free) has the fault sweeps' own judgement; here the next
      // start is judged.
      if (end.kind == End::RuntimeError) ++failures;
      StartAgainAndJudge();
    }
    std::printf(
        "%s: %zu failing steps of %llu, %d ended in the run-time error report; one file of each "
        "after %d\n",
        LayoutName(layout), tried.size(), static_cast<unsigned long long>(steps), failures,
        mixedBefore_);
    EXPECT_GT(failures, 0);
    // A failed switch puts the first root file back.
    EXPECT_EQ(mixedBefore_, 0);
  }
}

// The rename of an entry moves its stored pair under an intent record: wherever the run is
// killed, the next start leaves both files under the name the slot gives, none under the
// other, and no intent record.
TEST_P(SwitchTwoRootWritesTest, AKillAtEveryStepOfARenameLeavesThePairUnderTheSlotsName) {
  // Home (slot 2) renamed to HOUSE with F2: the file name field emptied and typed again.
  const auto rename = [&](const std::function<void()>& seam) {
    EndHost();
    Reset();
    host().PushKey(Extended(scan::kDown));
    host().PushKey(Extended(scan::kF2));
    host().PushKey(Ordinary(13));
    for (int i = 0; i < 8; ++i) host().PushKey(Extended(scan::kDel));
    host().PushKeys("HOUSE");
    for (int i = 0; i < 3; ++i) host().PushKey(Ordinary(13));
    host().PushKey(Extended(scan::kF10));
    Tav tav(host());
    if (seam) seam();
    return CatchRunEnd([&] { RunTav(tav); }, disk());
  };
  {
    const Layout layout = GetParam();
    SCOPED_TRACE(LayoutName(layout));
    Prepare(layout);
    uint64_t start = 0;
    ASSERT_EQ(rename([&] { start = FileOperationCount(disk()); }).kind, End::Program);
    const uint64_t steps = FileOperationCount(disk()) - start;
    std::map<std::string, int> names;
    for (uint64_t n : Sampled(steps, 24)) {
      SCOPED_TRACE(testing::Message() << "killed at step " << n << " of " << steps);
      Prepare(layout);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        rename([&] { AtNthFileOperation(disk(), static_cast<int>(n), [] { raise(SIGKILL); }); });
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed";
      EndHost();
      Reset();
      host().PushKey(Extended(scan::kF10));
      {
        Tav tav(host());
        const RunEnd end = CatchRunEnd([&] { RunTav(tav); }, disk());
        EXPECT_EQ(end.kind, End::Program) << end.exitCode << " " << end.failureDetail;
      }
      FindEntry entry;
      EXPECT_EQ(disk().GetFileEntry("C:\\TAV\\TAV.SWI", &entry), kFileNotFound);
      const std::string name = SlotOnDisk(2).FileName();
      const std::string other = name == "HOME" ? "HOUSE" : "HOME";
      for (const char* ext : {".A02", ".C02"}) {
        EXPECT_EQ(disk().GetFileEntry("C:\\TAV\\" + name + ext, &entry), kDosOk) << name << ext;
        EXPECT_EQ(disk().GetFileEntry("C:\\TAV\\" + other + ext, &entry), kFileNotFound)
            << other << ext;
      }
      ++names[name];
    }
    std::printf(
        "%s: a rename killed at %d of %llu steps; the slot named HOME after %d, HOUSE after %d\n",
        LayoutName(layout), names["HOME"] + names["HOUSE"], static_cast<unsigned long long>(steps),
        names["HOME"], names["HOUSE"]);
    EXPECT_GT(names["HOME"], 0);
    EXPECT_GT(names["HOUSE"], 0);
  }
}

// The image as it stands before each counted step of an activation: a step that changes no
// byte is a sync (or a write of what was there), a barrier; one that changes bytes is a write,
// kept as the sectors it changed.
struct SectorWrite {
  size_t offset;
  std::string bytes;  // 512 bytes
};
struct WriteInterval {
  std::string base;                 // the image once every write before the barrier is made
  std::vector<SectorWrite> writes;  // the sector writes after it, in order
};

std::vector<SectorWrite> ChangedSectors(const std::string& from, const std::string& to) {
  std::vector<SectorWrite> writes;
  for (size_t at = 0; at + 512 <= to.size(); at += 512) {
    if (from.compare(at, 512, to, at, 512) != 0) writes.push_back({at, to.substr(at, 512)});
  }
  return writes;
}

TEST_P(SwitchImageTest, EveryPowerCutStateOfAnImageIsFinishedOrUndone) {
  {
    const Layout layout = GetParam();
    SCOPED_TRACE(LayoutName(layout));
    // The run recorded: the image before every step and at the end.
    Prepare(layout);
    std::vector<std::string> before;
    std::function<void()> record;
    record = [&] {
      before.push_back(ReadWhole(Image()));
      AtNthFileOperation(disk(), 1, record);
    };
    const RunEnd end = Activate([&] { AtNthFileOperation(disk(), 1, record); });
    ASSERT_EQ(end.kind, End::Restart);
    EndHost();
    before.push_back(ReadWhole(Image()));
    ASSERT_GT(before.size(), 8u);

    // Split into the intervals between barriers.
    std::vector<WriteInterval> intervals{{before.front(), {}}};
    for (size_t k = 0; k + 1 < before.size(); ++k) {
      std::vector<SectorWrite> changed = ChangedSectors(before[k], before[k + 1]);
      if (changed.empty()) {
        intervals.push_back({before[k + 1], {}});
      } else {
        for (SectorWrite& w : changed) intervals.back().writes.push_back(std::move(w));
      }
    }

    // Every subset of an interval's writes where there are few, else every prefix, every
    // single write left out, and random subsets.
    std::mt19937 random(28);
    struct State {
      size_t interval;
      std::vector<bool> subset;
    };
    std::vector<State> all;
    for (size_t i = 0; i < intervals.size(); ++i) {
      const WriteInterval& interval = intervals[i];
      const size_t count = interval.writes.size();
      std::vector<std::vector<bool>> subsets;
      if (count <= 4) {
        for (unsigned mask = 0; mask < (1u << count); ++mask) {
          std::vector<bool> s(count);
          for (size_t w = 0; w < count; ++w) s[w] = (mask >> w) & 1;
          subsets.push_back(s);
        }
      } else {
        for (size_t p = 0; p <= count; ++p) {
          std::vector<bool> s(count, false);
          for (size_t w = 0; w < p; ++w) s[w] = true;
          subsets.push_back(s);
        }
        for (size_t left = 0; left < count; ++left) {
          std::vector<bool> s(count, true);
          s[left] = false;
          subsets.push_back(s);
        }
        for (int r = 0; r < 4; ++r) {
          std::vector<bool> s(count);
          for (size_t w = 0; w < count; ++w) s[w] = random() & 1;
          subsets.push_back(s);
        }
      }
      for (std::vector<bool>& subset : subsets) all.push_back({i, std::move(subset)});
    }
    std::map<std::string, int> outcomes;
    mixedBefore_ = 0;
    const std::vector<uint64_t> tried = Sampled(all.size(), 40);
    for (uint64_t n : tried) {
      const State& chosen = all[n - 1];
      const WriteInterval& interval = intervals[chosen.interval];
      std::string state = interval.base;
      for (size_t w = 0; w < interval.writes.size(); ++w) {
        if (chosen.subset[w]) {
          state.replace(interval.writes[w].offset, 512, interval.writes[w].bytes);
        }
      }
      SCOPED_TRACE(testing::Message() << "state " << n << " of " << all.size() << " (after barrier "
                                      << chosen.interval << ")");
      WriteWhole(Image(), state);
      ++outcomes[StartAgainAndJudge()];
    }
    std::printf(
        "%s: %zu barriers, %zu power-cut states, %zu tried; one file of each in %d; the next start "
        "left Office %d, Home %d\n",
        LayoutName(layout), intervals.size() - 1, all.size(), tried.size(), mixedBefore_,
        outcomes["Office"], outcomes["Home"]);
    EXPECT_GT(outcomes["Office"], 0);
    EXPECT_GT(outcomes["Home"], 0);
    EXPECT_EQ(mixedBefore_ > 0, layout == Layout::kImageTwoSectors);
  }
}

}  // namespace
}  // namespace bv
