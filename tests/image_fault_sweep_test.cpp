// The programs on a drive that is a FAT16 hard-disk image, with every write and sync of the
// image made to fail in turn, one per run: an activation, a save of the add dialog and the first
// run (INSTALL on an image has its own sweeps, in image_install_sweep_test.cpp). After each run
// fsck.fat finds nothing but lost clusters, every file (as mtools reads it) is as it was or as
// the run makes it, the root pair is one configuration's, and nothing holds the image's lock once
// the program has ended.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/fat/loop_device_fixture.h"
#include "host/terminal/dos_key.h"
#include "tests/fixtures/fat_image_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

using Files = std::map<std::string, std::string>;

std::optional<std::string> In(const Files& files, const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

bool IsStoreFile(const std::string& path) {
  return path.size() >= 7 && (path.compare(path.size() - 7, 7, "TAV.CFG") == 0 ||
                              path.compare(path.size() - 7, 7, "TAV.DAT") == 0);
}

// The paths whose files differ between two sets: the store files (written with the clock's
// time, more than once a run) by their size only, every other file by its bytes.
std::string Differences(const Files& now, const Files& expected) {
  std::string paths;
  for (const Files* side : {&now, &expected}) {
    for (const auto& [path, bytes] : *side) {
      const auto a = In(now, path), b = In(expected, path);
      const bool same = IsStoreFile(path) && a && b ? a->size() == b->size() : a == b;
      if (!same && (side == &now || !In(now, path))) paths += path + " ";
    }
  }
  return paths;
}

// One program's run on a fresh image, again and again.
struct Sweep {
  std::string what;
  std::function<std::string()> fresh;  // a fresh machine ready to run; answers the image
  std::function<uint64_t(int)> run;    // runs it with the nth image operation failing (0: none)
  std::function<bool()> failed;        // the run ended in the run-time error report
  std::function<void()> close;         // ends the program's host
  int stride = 1;                      // every stride-th operation is failed in turn
};

void RunSweep(const Sweep& sweep) {
  SCOPED_TRACE(sweep.what);
  std::string image = sweep.fresh();
  const Files before = image::Files(image);
  const uint64_t operations = sweep.run(0);
  ASSERT_FALSE(sweep.failed());
  sweep.close();
  const Files after = image::Files(image);
  ASSERT_NE(before, after);
  ASSERT_EQ(image::FsckBeyondLostClusters(image), "");
  ASSERT_GT(operations, 4u);
  std::printf("%s: %llu counted writes and syncs, each failed in turn\n", sweep.what.c_str(),
              static_cast<unsigned long long>(operations));

  for (int n = 1; n <= static_cast<int>(operations); n += sweep.stride) {
    SCOPED_TRACE(testing::Message() << "operation " << n << " of " << operations);
    image = sweep.fresh();
    sweep.run(n);
    const bool failed = sweep.failed();
    sweep.close();
    EXPECT_TRUE(image::Unlocked(image)) << "the image is still locked";
    EXPECT_EQ(image::FsckBeyondLostClusters(image), "");
    const Files now = image::Files(image);
    if (!failed) {
      // A failure after the switch costs lost clusters at worst: the run goes on to its end.
      EXPECT_EQ(Differences(now, after), "")
          << "the run ended as usual, but not with the files it makes";
      continue;
    }
    for (const Files* side : {&before, &after}) {
      for (const auto& [path, bytes] : *side) {
        const auto present = In(now, path);
        if (IsStoreFile(path) && In(before, path)) {
          // Written more than once in a run, so it may stand between the two; never half.
          ASSERT_TRUE(present.has_value()) << path;
          EXPECT_EQ(present->size(), bytes.size()) << path;
          continue;
        }
        // The first run copies a root file and then rewrites the copy: a whole copy of a file as
        // it was is whole too.
        bool copy = false;
        for (const auto& [from, was] : before) copy = copy || present == was;
        EXPECT_TRUE(present == In(before, path) || present == In(after, path) || copy)
            << path << " is neither as it was nor as the run makes it";
      }
    }
    const bool old = In(now, "AUTOEXEC.BAT") == In(before, "AUTOEXEC.BAT") &&
                     In(now, "CONFIG.SYS") == In(before, "CONFIG.SYS");
    const bool fresh = In(now, "AUTOEXEC.BAT") == In(after, "AUTOEXEC.BAT") &&
                       In(now, "CONFIG.SYS") == In(after, "CONFIG.SYS");
    for (const auto& [path, bytes] : now) {
      // The intent record of a switch that failed once the root held the new pair (the record
      // or the intent's removal could not be written) stays for the next start to finish.
      if (path == "TAV/TAV.SWI" && fresh) continue;
      EXPECT_TRUE(In(before, path) || In(after, path)) << "a file no run makes: " << path;
    }
    EXPECT_TRUE(old || fresh) << "the root holds half of each configuration";
  }
}

// TAV with its home C:\TAV inside the image, started there.
class ImageTavSweepTest : public TavMachine {
 protected:
  std::string Image() const { return hostDir() + "/hd.img"; }
  std::unique_ptr<VirtualHost> MakeHost(const std::string&, const std::string&) override {
    if (!std::filesystem::exists(Image())) {
      EXPECT_TRUE(image::MakeHardDisk(Image(), {"TAV"}));
    }
    auto host = std::make_unique<VirtualHost>("C=" + Image(), "/");
    std::string refusal;
    EXPECT_EQ(host->Disk().ImageRefusal(&refusal), 0) << refusal;
    EXPECT_EQ(host->Disk().ChangeDirectory("C:\\TAV"), 0);
    return host;
  }

  Sweep Scenario(const std::string& what, const std::function<void(ImageTavSweepTest&)>& prepare) {
    return Sweep{what,
                 [this, prepare] {
                   Restart();
                   prepare(*this);
                   WriteStore();
                   return Image();
                 },
                 [this](int n) {
                   uint64_t start = 0;
                   Run([&] {
                     start = FileOperationCount(disk());
                     FailNthFileOperation(disk(), n);
                   });
                   return FileOperationCount(disk()) - start;
                 },
                 [this] { return end() == End::RuntimeError; },
                 [this] {
                   EndHost();
                   Unplug();
                 }};
  }
  // What the drive's device, if any, needs once the host has ended.
  virtual void Unplug() {}
};

// The same TAV on a loop device over the image: the drive is the device, and the checks read
// the backing file once the device is detached.
class DeviceTavSweepTest : public ImageTavSweepTest {
 protected:
  std::unique_ptr<VirtualHost> MakeHost(const std::string&, const std::string&) override {
    if (!std::filesystem::exists(Image())) {
      EXPECT_TRUE(image::MakeHardDisk(Image(), {"TAV"}));
    }
    loop_ = std::make_unique<LoopDevice>(Image());
    auto host = std::make_unique<VirtualHost>("C=" + loop_->Node(), "/");
    if (loop_->Node().empty()) return host;  // the test is skipped
    std::string refusal;
    EXPECT_EQ(host->Disk().ImageRefusal(&refusal), 0) << refusal;
    EXPECT_EQ(host->Disk().ChangeDirectory("C:\\TAV"), 0);
    return host;
  }
  void Unplug() override { loop_.reset(); }
  void TearDown() override {
    EndHost();
    Unplug();
    ImageTavSweepTest::TearDown();
  }
  bool Plugged() const { return loop_ != nullptr && !loop_->Node().empty(); }
  std::string Why() const { return loop_ != nullptr ? loop_->Why() : "no loop device"; }

  std::unique_ptr<LoopDevice> loop_;
};

// Two configurations, the first active, and Enter on the second.
void PrepareActivation(ImageTavSweepTest& m) {
  m.AddEntry(1, "Office", "CONFIG1");
  m.AddEntry(2, "Home", "CONFIG2", "", StoredDay(30));
  m.MakeActive(1);
  m.host().PushKey(Extended(scan::kDown));
  m.host().PushKey(Ordinary(13));
}

TEST_F(ImageTavSweepTest, AnActivation) { RunSweep(Scenario("an activation", PrepareActivation)); }

TEST_F(ImageTavSweepTest, ASaveOfTheAddDialog) {
  RunSweep(Scenario("a save of the add dialog", [](ImageTavSweepTest& m) {
    m.AddEntry(1, "Office", "CONFIG1");
    m.MakeActive(1);
    m.host().PushKey(Extended(scan::kF1));
    m.host().PushKeys("Work");
    for (int i = 0; i < 4; ++i) m.host().PushKey(Ordinary(13));  // fields, then the save
    m.host().PushKeys("n");                                      // the pair from the root files
    m.host().PushKey(Extended(scan::kF10));
  }));
}

TEST_F(ImageTavSweepTest, TheFirstRun) {
  RunSweep(Scenario("the first run", [](ImageTavSweepTest& m) {
    m.setup().SetRunCount(0);
    m.setup().SetHomeDirectory("C:\\TAV");
    m.WriteStored("C:\\AUTOEXEC.BAT", {"@ECHO OFF", "REM set by hand", "", "PATH C:\\DOS"},
                  StampFromLocal(1994, 1, 1, 8, 0, 0));
    m.WriteStored("C:\\CONFIG.SYS", {"FILES=30", "", "BUFFERS=20"},
                  StampFromLocal(1994, 1, 1, 8, 0, 2));
    m.host().PushKeys("y");                  // the boot drive is C:
    m.host().PushKey(Ordinary(27));          // the setup screen left as it is
    m.host().PushKey(Extended(scan::kF10));  // the main screen left
  }));
}

TEST_F(DeviceTavSweepTest, AnActivationOnABlockDevice) {
  if (!Plugged()) GTEST_SKIP() << Why();
  Sweep sweep = Scenario("an activation on a block device", PrepareActivation);
  sweep.stride = 3;  // a sample: each run attaches a device of its own
  RunSweep(sweep);
}

}  // namespace
}  // namespace bv
