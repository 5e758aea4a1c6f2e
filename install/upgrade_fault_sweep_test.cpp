// An installation stopped by a failed file call never loses what was there: every write, sync,
// close, rename and delete of the file layer is made to fail in turn, one per run, over a whole
// fresh installation, a re-installation of this release and an upgrade of each release family.
// Each failed run ends with the run-time error report and its second line; a second run of
// INSTALL without a fault then completes the installation (a fresh one as a fresh one, without
// the version selection), and the result equals the one an unstopped run gives, field by field
// and file by file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "host/disk/disk_faults_fixture.h"
#include "install/install_fixture.h"
#include "install/old_release_fixture.h"

namespace bv {
namespace {

using Files = std::map<std::string, std::string>;

class UpgradeFaultSweepTest : public InstallMachine {
 protected:
  void Place(const old_release::Release& release) {
    std::filesystem::remove_all(HostPath("c/TAV"));
    if (release.files.empty()) return;  // a fresh installation makes C:\TAV itself
    std::filesystem::create_directories(HostPath("c/TAV"));
    for (const auto& [name, bytes] : release.files) WriteHost("c/TAV/" + name, bytes);
  }

  // The release's INSTALL with the nth step of the kind failing (see InstallFailing).
  uint64_t Install(const old_release::Release& release, int failAt,
                   FileStep kind = FileStep::kAny) {
    return InstallFailing(release.choice, failAt, kind);
  }

  // What the installation holds, file by file. The sizes and stamps of the list come from the
  // stored files as they are now (a file rewritten later carries a later time): they are
  // checked against those files here and then left out of the comparison.
  Files Installation() {
    Files files;
    for (const std::string& name : HostNames("c/TAV")) files[name] = ReadHost("c/TAV/" + name);
    auto list = files.find("TAV.DAT");
    if (list == files.end() || list->second.size() != 20 * kConfigEntrySize) return files;
    for (int n = 1; n <= kSlotCount; ++n) {
      ConfigEntry e;
      std::copy_n(list->second.begin() + (n - 1) * kConfigEntrySize, kConfigEntrySize,
                  e.bytes.begin());
      if (!e.Description().empty()) {
        for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
          const std::string name = StoredFileName(e, part);
          const bool autoexec = part == FilePart::Autoexec;
          const DosStamp stamp = Stamp("C:\\TAV\\" + name);
          EXPECT_EQ(autoexec ? e.AutoexecSize() : e.ConfigSize(), ReadHost("c/TAV/" + name).size())
              << name;
          EXPECT_EQ(autoexec ? e.AutoexecTime() : e.ConfigTime(), StampTimeText(stamp)) << name;
          EXPECT_EQ(autoexec ? e.AutoexecDate() : e.ConfigDate(), StampDateText(stamp)) << name;
        }
        e.SetAutoexecTime("--------");
        e.SetConfigTime("--------");
        e.SetAutoexecDate("--------");
        e.SetConfigDate("--------");
      }
      std::copy(e.bytes.begin(), e.bytes.end(), list->second.begin() + (n - 1) * kConfigEntrySize);
    }
    return files;
  }

  static void ExpectSame(const Files& now, const Files& expected) {
    for (const auto& [name, bytes] : expected) {
      auto it = now.find(name);
      if (it == now.end()) {
        ADD_FAILURE() << name << " is missing";
      } else if (it->second != bytes) {
        ADD_FAILURE() << name << " differs from the unstopped upgrade's";
      }
    }
    for (const auto& [name, bytes] : now) {
      if (expected.find(name) == expected.end()) ADD_FAILURE() << name << " is left over";
    }
  }

  // Fails every step of the kind in turn, or, where there are more than `samples`, that many
  // spread evenly over the run (the first and the last among them).
  void Sweep(const old_release::Release& release, FileStep kind = FileStep::kAny, int samples = 0) {
    const char* steps =
        kind == FileStep::kAnyRead ? "reads, listings and opens" : "file operations";
    SCOPED_TRACE(release.what + ", " + steps);
    Place(release);
    const uint64_t operations = Install(release, 0, kind);
    ASSERT_EQ(end(), End::Program);
    ASSERT_EQ(Row(3), "Installation Has Been Completed.");
    const Files expected = Installation();
    ASSERT_EQ(expected.count("CFG.TMP") + expected.count("DAT.TMP") + expected.count("INSTALL.TMP"),
              0u);
    ASSERT_GT(operations, 10u);

    int completed = 0, failed = 0;
    const int total = static_cast<int>(operations);
    const int runs = samples > 0 && samples < total ? samples : total;
    for (int i = 0; i < runs; ++i) {
      const int n =
          runs == total ? i + 1 : 1 + static_cast<int>(int64_t{i} * (total - 1) / (runs - 1));
      SCOPED_TRACE(testing::Message() << "step " << n << " of " << operations);
      Place(release);
      Install(release, n, kind);
      ++failed;
      if (FailedStep(disk()) == FileStep::kDirectorySync) {
        // The sync of a directory after its renames: the change is in place and the run goes
        // on with it.
        ASSERT_EQ(end(), End::Program) << failureDetail();
        EXPECT_EQ(Row(3), "Installation Has Been Completed.");
        continue;
      }
      ASSERT_EQ(end(), End::RuntimeError) << Row(3);
      EXPECT_FALSE(failureDetail().empty()) << "the report has no second line";

      Install(release, 0);
      ASSERT_EQ(end(), End::Program) << failureDetail();
      EXPECT_EQ(Row(3), "Installation Has Been Completed.");
      if (release.choice == 0) {
        // A fresh installation that was stopped is completed as one: the selection never came.
        EXPECT_FALSE(AnyKeyScreenShows(9, "Previous TAV Version Selection"));
      }
      ExpectSame(Installation(), expected);
      EXPECT_EQ(HostMode("c/TAV/TAV.DAT"), 0600u);
      const auto& m = host().statusMessages;
      if (std::find(m.begin(), m.end(), "Completing An Interrupted Installation") != m.end()) {
        ++completed;
      }
    }
    RecordProperty(release.what + " " + steps, total);
    std::printf(
        "%s: %d of its %d %s failed in turn, %d second runs completed an interrupted "
        "installation\n",
        release.what.c_str(), failed, total, steps, completed);
    EXPECT_GT(completed, 0);
  }
};

TEST_F(UpgradeFaultSweepTest, AV26UpgradeStoppedAtAnyFileCallIsCompletedByTheNextRun) {
  Sweep(old_release::V26());
}

TEST_F(UpgradeFaultSweepTest, AV20ToV25UpgradeStoppedAtAnyFileCallIsCompletedByTheNextRun) {
  Sweep(old_release::V2());
}

TEST_F(UpgradeFaultSweepTest, AV10ToV12UpgradeStoppedAtAnyFileCallIsCompletedByTheNextRun) {
  Sweep(old_release::V1());
}

TEST_F(UpgradeFaultSweepTest, AFreshInstallationStoppedAtAnyFileCallIsCompletedByTheNextRun) {
  Sweep(old_release::Fresh());
}

TEST_F(UpgradeFaultSweepTest, AReInstallationStoppedAtAnyFileCallIsCompletedByTheNextRun) {
  Sweep(old_release::ThisRelease());
}

// The same installations with each read, listing and open failing: the run ends with the
// run-time error report (a read that failed is never taken for a file that is not there), and
// the next run gives what an unstopped one gives.
TEST_F(UpgradeFaultSweepTest, AFreshInstallationWithAReadFailingIsCompletedByTheNextRun) {
  Sweep(old_release::Fresh(), FileStep::kAnyRead, 80);
}

TEST_F(UpgradeFaultSweepTest, AReInstallationWithAReadFailingIsCompletedByTheNextRun) {
  Sweep(old_release::ThisRelease(), FileStep::kAnyRead, 80);
}

TEST_F(UpgradeFaultSweepTest, AV26UpgradeWithAReadFailingIsCompletedByTheNextRun) {
  Sweep(old_release::V26(), FileStep::kAnyRead, 80);
}

TEST_F(UpgradeFaultSweepTest, AV20ToV25UpgradeWithAReadFailingIsCompletedByTheNextRun) {
  Sweep(old_release::V2(), FileStep::kAnyRead, 80);
}

TEST_F(UpgradeFaultSweepTest, AV10ToV12UpgradeWithAReadFailingIsCompletedByTheNextRun) {
  Sweep(old_release::V1(), FileStep::kAnyRead, 80);
}

}  // namespace
}  // namespace bv
