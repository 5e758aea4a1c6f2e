// INSTALL into C:\TAV on a FAT16 hard-disk image, with the steps of the disk made to fail in
// turn, one per run: every write and sync of the image for a fresh installation, and a sample
// spread evenly over the writes and syncs and over the reads and listings for a fresh
// installation, a re-installation of this release and an upgrade of each release family. After
// a failed run fsck.fat finds nothing but lost clusters, nothing holds the image's lock, and every
// file (as mtools reads it) is as it was, as the run makes it or a whole copy of a file as it
// was; a run that reports success after a failure holds what an unstopped run makes. A second
// run without a fault then gives what an unstopped run gives, file by file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "host/disk/disk_faults_fixture.h"
#include "install/install_fixture.h"
#include "install/old_release_fixture.h"
#include "tests/fixtures/fat_image_fixture.h"

namespace bv {
namespace {

using Files = std::map<std::string, std::string>;

std::optional<std::string> In(const Files& files, const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

bool EndsWith(const std::string& path, const std::string& name) {
  return path.size() >= name.size() &&
         path.compare(path.size() - name.size(), name.size(), name) == 0;
}

// The paths of `now` that are neither as they were, as the unstopped run makes them, nor a whole
// copy of a file as it was (the upgrade puts the old data aside as copies and renames stored
// files before it re-heads them). The store files are written more than once a run, so they may
// stand between the two: never half, so their size is one of the two. The marker of a fresh
// installation that was stopped is INSTALL's own.
std::string Unaccounted(const Files& now, const Files& before, const Files& after) {
  std::string paths;
  for (const auto& [path, bytes] : now) {
    if (EndsWith(path, "INSTALL.TMP")) continue;
    const auto was = In(before, path), made = In(after, path);
    if (EndsWith(path, "TAV.CFG") || EndsWith(path, "TAV.DAT")) {
      if ((was && was->size() == bytes.size()) || (made && made->size() == bytes.size())) continue;
    }
    bool copy = bytes == was || bytes == made;
    for (const auto& [from, old] : before) copy = copy || bytes == old;
    if (!copy) paths += path + " ";
  }
  return paths;
}

// The list's sizes and stamps come from the stored files as the run left them (a file re-headed
// later carries a later time of the clock): they are blanked before two lists are compared.
Files WithoutListStamps(Files files) {
  auto list = files.find("TAV/TAV.DAT");
  if (list == files.end() || list->second.size() != kSlotCount * kConfigEntrySize) return files;
  for (int n = 0; n < kSlotCount; ++n) {
    ConfigEntry e;
    std::copy_n(list->second.begin() + n * kConfigEntrySize, kConfigEntrySize, e.bytes.begin());
    if (e.Description().empty()) continue;
    e.SetAutoexecTime("--------");
    e.SetConfigTime("--------");
    e.SetAutoexecDate("--------");
    e.SetConfigDate("--------");
    std::copy(e.bytes.begin(), e.bytes.end(), list->second.begin() + n * kConfigEntrySize);
  }
  return files;
}

// The paths whose files differ between the two sets ("" when none).
std::string Differing(const Files& a, const Files& b) {
  const Files x = WithoutListStamps(a), y = WithoutListStamps(b);
  std::string paths;
  for (const auto& [path, bytes] : x) {
    if (In(y, path) != bytes) paths += path + " ";
  }
  for (const auto& [path, bytes] : y) {
    if (!In(x, path)) paths += path + "(missing) ";
  }
  return paths;
}

class ImageInstallSweepTest : public InstallMachine {
 protected:
  std::string Image() const { return HostPath("hd.img"); }

  // A fresh image with the release's files in C:\TAV (none for a fresh installation).
  Files Prepare(const old_release::Release& release) {
    EndHost();
    std::filesystem::remove(Image());
    std::vector<std::string> directories{"DOS"};
    if (!release.files.empty()) directories.push_back("TAV");
    EXPECT_TRUE(image::MakeHardDisk(Image(), directories));
    SetBootDrive(Image());
    StartHost("a");
    EXPECT_EQ(disk().ReplaceFile("C:\\AUTOEXEC.BAT", {'R', 'E', 'M', '\r', '\n'}), 0);
    const DosStamp stamp = StampFromLocal(1994, 5, 6, 1, 2, 4);
    for (const auto& [name, bytes] : release.files) {
      const std::vector<uint8_t> contents(bytes.begin(), bytes.end());
      EXPECT_EQ(disk().ReplaceFile("C:\\TAV\\" + name, contents, &stamp), 0);
    }
    EndHost();
    return image::Files(Image());
  }

  // The release's INSTALL with the nth step of the kind failing (see InstallFailing).
  uint64_t Install(const old_release::Release& release, int failAt, FileStep kind) {
    return InstallFailing(release.choice, failAt, kind);
  }

  bool Completed() const {
    return end() == End::Program && Row(3) == "Installation Has Been Completed.";
  }

  // Fails the steps of the kind in turn; where there are more than `samples` (0: all), that many
  // spread evenly over the run.
  void Sweep(const old_release::Release& release, FileStep kind, int samples) {
    const char* steps = kind == FileStep::kAnyRead ? "reads and listings" : "writes and syncs";
    SCOPED_TRACE(release.what + ", " + steps);
    const Files before = Prepare(release);
    const uint64_t operations = Install(release, 0, kind);
    ASSERT_TRUE(Completed());
    EndHost();
    const Files after = image::Files(Image());
    ASSERT_EQ(image::FsckBeyondLostClusters(Image()), "");
    ASSERT_EQ(
        after.count("TAV/INSTALL.TMP") + after.count("TAV/CFG.TMP") + after.count("TAV/DAT.TMP"),
        0u);
    ASSERT_GT(operations, 4u);

    const int total = static_cast<int>(operations);
    const int runs = samples > 0 && samples < total ? samples : total;
    int completed = 0, reinstalled = 0;
    for (int i = 0; i < runs; ++i) {
      const int n =
          runs == total ? i + 1 : 1 + static_cast<int>(int64_t{i} * (total - 1) / (runs - 1));
      SCOPED_TRACE(testing::Message() << "step " << n << " of " << operations);
      Prepare(release);
      Install(release, n, kind);
      const bool failed = end() == End::RuntimeError;
      const bool reportsSuccess = Completed();
      const std::string detail = failureDetail();
      EndHost();
      EXPECT_TRUE(image::Unlocked(Image())) << "the image is still locked";
      EXPECT_EQ(image::FsckBeyondLostClusters(Image()), "");
      if (!failed) {
        // A failure after the switch costs lost clusters at worst: the run goes on to its end,
        // and its end says so only when it holds what an unstopped run makes.
        ASSERT_TRUE(reportsSuccess);
        EXPECT_EQ(Differing(image::Files(Image()), after), "")
            << "success reported after a failure";
        continue;
      }
      EXPECT_FALSE(detail.empty()) << "the report has no second line";
      const Files left = image::Files(Image());
      EXPECT_EQ(Unaccounted(left, before, after), "");
      // A fresh installation whose marker went (its removal is the last step) was whole: the
      // next run takes it for this release installed, and re-installs it whatever is typed.
      // Its first run is then skipped all the same: a re-installation sets RunCount to 2. The
      // rest of the installation is compared.
      old_release::Release again = release;
      Files expected = after;
      if (release.choice == 0 && !In(left, "TAV/INSTALL.TMP") && In(left, "TAV/TAV.EXE")) {
        EXPECT_EQ(Differing(left, after), "") << "the marker went before the installation ended";
        again.choice = 3;
        SetupRecord record;
        std::copy_n(expected["TAV/TAV.CFG"].begin(), kSetupRecordSize, record.bytes.begin());
        record.SetRunCount(2);
        std::copy(record.bytes.begin(), record.bytes.end(), expected["TAV/TAV.CFG"].begin());
        ++reinstalled;
      }

      Install(again, 0, kind);
      ASSERT_TRUE(Completed()) << failureDetail();
      if (again.choice == 0) {
        EXPECT_FALSE(AnyKeyScreenShows(9, "Previous TAV Version Selection"));
      }
      const auto& m = host().statusMessages;
      if (std::find(m.begin(), m.end(), "Completing An Interrupted Installation") != m.end()) {
        ++completed;
      }
      EndHost();
      EXPECT_EQ(Differing(image::Files(Image()), expected), "")
          << "the second run's installation differs";
      EXPECT_EQ(image::FsckBeyondLostClusters(Image()), "");
    }
    std::printf(
        "INSTALL on an image, %s: %d of its %d %s failed in turn, %d second runs completed "
        "an interrupted installation, %d re-installed a whole one\n",
        release.what.c_str(), runs, total, steps, completed, reinstalled);
  }
};

TEST_F(ImageInstallSweepTest, InstallIntoCTav) { Sweep(old_release::Fresh(), FileStep::kAny, 0); }

TEST_F(ImageInstallSweepTest, AFreshInstallationWithAReadFailing) {
  Sweep(old_release::Fresh(), FileStep::kAnyRead, 24);
}

TEST_F(ImageInstallSweepTest, AReInstallation) {
  Sweep(old_release::ThisRelease(), FileStep::kAny, 24);
  Sweep(old_release::ThisRelease(), FileStep::kAnyRead, 24);
}

TEST_F(ImageInstallSweepTest, AV26Upgrade) {
  Sweep(old_release::V26(), FileStep::kAny, 24);
  Sweep(old_release::V26(), FileStep::kAnyRead, 24);
}

TEST_F(ImageInstallSweepTest, AV20ToV25Upgrade) {
  Sweep(old_release::V2(), FileStep::kAny, 24);
  Sweep(old_release::V2(), FileStep::kAnyRead, 24);
}

TEST_F(ImageInstallSweepTest, AV10ToV12Upgrade) {
  Sweep(old_release::V1(), FileStep::kAny, 24);
  Sweep(old_release::V1(), FileStep::kAnyRead, 24);
}

}  // namespace
}  // namespace bv
