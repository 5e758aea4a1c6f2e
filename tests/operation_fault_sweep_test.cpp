// Every read of TAV's operations made to fail, one per run: each open of a file for reading,
// each read and each directory listing on a host directory drive, each read of the image and
// each listing on a FAT16 image (sampled evenly where a run makes many); and in the same way
// every write, sync, close, rename and delete. A failed read is never taken for a file that is
// not there, and no failure is taken for success: the run ends in the run-time error report,
// or it ends as it does without the fault with the files it makes; every file is then whole, as
// it was or as the run makes it, and the root pair one configuration's. A second plain run on
// what the failed one left (the same keys again, where the files are not yet as the run makes
// them) ends as the uninterrupted run does, with its files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/fat/loop_device_fixture.h"
#include "host/terminal/dos_key.h"
#include "tests/fixtures/fat_image_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

using Files = std::map<std::string, std::string>;

// At most this many failed read steps a run of each operation; spread evenly over its reads.
constexpr uint64_t kSamples = 60;

std::optional<std::string> In(const Files& files, const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

bool IsStoreFile(const std::string& path) {
  return path == "TAV\\TAV.CFG" || path == "TAV\\TAV.DAT";
}

// The paths whose files differ: the store files (stamped with the run's time, the run count)
// by their size only, every other file by its bytes.
std::string Differences(const Files& now, const Files& expected) {
  std::string paths;
  for (const Files* side : {&now, &expected}) {
    for (const auto& [path, bytes] : *side) {
      if (side == &expected && In(now, path)) continue;
      const auto a = In(now, path), b = In(expected, path);
      const bool same = IsStoreFile(path) && a && b ? a->size() == b->size() : a == b;
      if (!same) paths += path + " ";
    }
  }
  return paths;
}

struct Scenario {
  std::string what;
  std::function<void(TavMachine&)> prepare;  // entries and root files, before the store is written
  std::function<void(TavMachine&)> keys;     // the keys (and command line) of the operation
  RunEndKind end;                            // how the run ends without a fault
  // The keys given again make the same result from what a failed run left (an add or a
  // delete given again would add or delete once more).
  bool repeatable = true;
};

// The operations of TAV swept, on either kind of drive.
std::vector<Scenario> Scenarios() {
  auto twoEntries = [](TavMachine& m) {
    m.AddEntry(1, "Office", "CONFIG1");
    m.AddEntry(2, "Home", "CONFIG2", "", StoredDay(30));
    m.MakeActive(1);
    // An editor path that names a file of the drive itself (the editor is not really run).
    m.setup().SetEditorPath("C:\\TAV\\TAV.CFG");
  };
  auto leave = [](TavMachine& m) { m.host().PushKey(Extended(scan::kF10)); };
  // F2's keys: the file name field emptied and given a new name, then the form saved.
  auto rename = [](TavMachine& m, const std::string& name) {
    m.host().PushKey(Extended(scan::kF2));
    m.host().PushKey(Ordinary(13));
    for (int i = 0; i < 8; ++i) m.host().PushKey(Extended(scan::kDel));
    m.host().PushKeys(name);
    for (int i = 0; i < 3; ++i) m.host().PushKey(Ordinary(13));
  };
  return {
      {"/NAME", twoEntries, [](TavMachine& m) { m.host().SetCommandTail(" /CONFIG2"); },
       RunEndKind::Restart},
      {"Enter", twoEntries,
       [](TavMachine& m) {
         m.host().PushKey(Extended(scan::kDown));
         m.host().PushKey(Ordinary(13));
       },
       RunEndKind::Restart},
      {"F1 from the root files", twoEntries,
       [leave](TavMachine& m) {
         m.PushAddFromRootKeys("Work");
         leave(m);
       },
       RunEndKind::Program, false},
      {"F1 with an import",
       [twoEntries](TavMachine& m) {
         twoEntries(m);
         m.WriteStored("C:\\SECOND.BAT", {"@ECHO OFF", "PATH C:\\GAMES"}, StoredDay(40));
         m.WriteStored("C:\\SECOND.SYS", {"FILES=40"}, StoredDay(42));
       },
       [leave](TavMachine& m) {
         m.host().PushKey(Extended(scan::kF1));
         m.host().PushKeys("Games");
         for (int i = 0; i < 4; ++i) m.host().PushKey(Ordinary(13));
         m.host().PushKeys("y");
         for (const char* path : {"C:\\SECOND.BAT", "C:\\SECOND.SYS"}) {
           for (int i = 0; i < 30; ++i) m.host().PushKey(Extended(scan::kDel));
           m.host().PushKeys(path);
           m.host().PushKey(Ordinary(13));
         }
         leave(m);
       },
       RunEndKind::Program, false},
      {"F2 on the active entry", twoEntries,
       [rename, leave](TavMachine& m) {
         rename(m, "OFFICE");
         leave(m);
       },
       RunEndKind::Program},
      {"F2 on another entry", twoEntries,
       [rename, leave](TavMachine& m) {
         m.host().PushKey(Extended(scan::kDown));
         rename(m, "HOME");
         leave(m);
       },
       RunEndKind::Program},
      {"F3", twoEntries,
       [leave](TavMachine& m) {
         m.host().PushKey(Extended(scan::kDown));
         m.host().PushKey(Extended(scan::kF3));
         m.host().PushKeys("yy");  // the entry, and its stored files
         leave(m);
       },
       RunEndKind::Program, false},
      {"Alt-A", twoEntries,
       [leave](TavMachine& m) {
         m.host().PushKey(Extended(scan::kDown));
         m.host().PushKey(Extended(scan::kAltA));
         leave(m);
       },
       RunEndKind::Program},
      {"Alt-C", twoEntries,
       [leave](TavMachine& m) {
         m.host().PushKey(Extended(scan::kAltC));
         leave(m);
       },
       RunEndKind::Program},
      {"F7", twoEntries,
       [leave](TavMachine& m) {
         m.host().PushKey(Extended(scan::kF7));
         m.host().PushKey(Ordinary(27));
         leave(m);
       },
       RunEndKind::Program},
      {"the first run",
       [](TavMachine& m) {
         m.setup().SetRunCount(0);
         m.setup().SetHomeDirectory("C:\\TAV");
         m.setup().SetEditorPath("C:\\TAV\\TAV.CFG");
         m.WriteStored("C:\\AUTOEXEC.BAT", {"@ECHO OFF", "REM set by hand", "", "PATH C:\\DOS"},
                       StampFromLocal(1994, 1, 1, 8, 0, 0));
         m.WriteStored("C:\\CONFIG.SYS", {"FILES=30", "", "BUFFERS=20"},
                       StampFromLocal(1994, 1, 1, 8, 0, 2));
       },
       [leave](TavMachine& m) {
         m.host().PushKeys("y");          // the boot drive is C:
         m.host().PushKey(Ordinary(27));  // the setup screen left as it is
         leave(m);
       },
       RunEndKind::Program},
  };
}

// TAV's machine on a directory drive, or with drive C: a FAT16 image whose C:\TAV is home, or
// a loop device over that image (attached for each fresh image, detached when it goes).
enum class SweptDrive { kDirectory, kImage, kDevice };

class OperationFaultSweep : public TavMachine, public ::testing::WithParamInterface<size_t> {
 protected:
  // The steps failed in turn: the reads (FileStep::kAnyRead) or the changes (FileStep::kAny).
  OperationFaultSweep(SweptDrive kind, FileStep steps) : kind_(kind), steps_(steps) {}

  std::string Image() const { return hostDir() + "/hd.img"; }
  std::string Drive() const {
    if (kind_ == SweptDrive::kDevice) return loop_ != nullptr ? loop_->Node() : "";
    return kind_ == SweptDrive::kImage ? Image() : hostDir();
  }
  void TearDown() override {
    TavMachine::TearDown();
    loop_.reset();
  }
  // The device could not be made: the test is skipped, saying why.
  std::string NoDevice() const {
    if (kind_ != SweptDrive::kDevice || !Drive().empty()) return "";
    return loop_ != nullptr ? loop_->Why() : "no loop device";
  }

  std::unique_ptr<VirtualHost> MakeHost(const std::string& drives,
                                        const std::string& workingDirectory) override {
    if (kind_ == SweptDrive::kDirectory) return TavMachine::MakeHost(drives, workingDirectory);
    if (!std::filesystem::exists(Image())) {
      EXPECT_TRUE(image::MakeHardDisk(Image(), {"TAV"}));
      if (kind_ == SweptDrive::kDevice) loop_ = std::make_unique<LoopDevice>(Image());
    }
    if (!NoDevice().empty()) return TavMachine::MakeHost(drives, workingDirectory);
    auto host = std::make_unique<VirtualHost>("C=" + Drive(), "/");
    std::string refusal;
    EXPECT_EQ(host->Disk().ImageRefusal(&refusal), 0) << refusal;
    EXPECT_EQ(host->Disk().ChangeDirectory("C:\\TAV"), 0);
    return host;
  }

  // The files of C:\ and C:\TAV as a disk of their own reads them ("TAV\TAV.CFG"), once the
  // machine's host has ended.
  Files DriveFiles() {
    EndHost();
    DosDisk disk("C=" + Drive(), "/");
    Files files;
    for (const std::string dir : {"C:\\", "C:\\TAV\\"}) {
      FindState state;
      FindEntry entry;
      for (int e = disk.FindFirst(dir + "*.*", 0, &state, &entry); e == 0;
           e = disk.FindNext(&state, &entry)) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(disk.ReadFile(dir + entry.name, &bytes), 0) << dir << entry.name;
        files[dir.substr(3) + entry.name] = std::string(bytes.begin(), bytes.end());
      }
    }
    return files;
  }

  // A fresh machine prepared for the scenario.
  void Fresh(const Scenario& s) {
    Restart();
    s.prepare(*this);
  }

  // Runs the scenario's keys with the nth step of the swept kind failing (0: none): the steps
  // of that kind it made.
  uint64_t RunFailing(const Scenario& s, uint64_t n) {
    s.keys(*this);
    const auto count = [&] {
      return steps_ == FileStep::kAnyRead ? ReadStepCount(disk()) : FileOperationCount(disk());
    };
    uint64_t start = 0;
    Run([&] {
      start = count();
      FailNthFileOperation(disk(), static_cast<int>(n), steps_);
    });
    return count() - start;
  }

  // A second run on what the machine holds now (its store as the files hold it), with the
  // scenario's keys or, where they are not repeatable, only the key that leaves TAV.
  void RunAgain(const Scenario& s, bool keysAgain) {
    Reset();
    std::vector<uint8_t> bytes;
    ASSERT_EQ(disk().ReadFile("C:\\TAV\\TAV.CFG", &bytes), 0);
    ASSERT_GE(bytes.size(), setup().bytes.size());
    std::copy_n(bytes.begin(), setup().bytes.size(), setup().bytes.begin());
    ASSERT_EQ(disk().ReadFile("C:\\TAV\\TAV.DAT", &bytes), 0);
    ASSERT_GE(bytes.size(), size_t{kSlotCount} * kConfigEntrySize);
    for (int n = 1; n <= kSlotCount; ++n) {
      std::copy_n(bytes.begin() + (n - 1) * kConfigEntrySize, kConfigEntrySize,
                  slot(n).bytes.begin());
    }
    if (keysAgain) {
      s.keys(*this);
    } else {
      host().PushKey(Extended(scan::kF10));
    }
    Run();
  }

  void Sweep(const Scenario& s) {
    SCOPED_TRACE(s.what);
    Fresh(s);
    WriteStore();
    const Files before = DriveFiles();
    Reset();
    s.prepare(*this);
    const uint64_t reads = RunFailing(s, 0);
    ASSERT_EQ(end(), s.end) << failureDetail();
    const Files after = DriveFiles();
    ASSERT_GT(reads, 2u);

    const uint64_t samples = std::min(reads, kSamples);
    int failedRuns = 0, endedAsUsual = 0;
    for (uint64_t i = 0; i < samples; ++i) {
      const uint64_t n = samples == 1 ? 1 : 1 + i * (reads - 1) / (samples - 1);
      SCOPED_TRACE(testing::Message() << Kind() << " step " << n << " of " << reads);
      Fresh(s);
      RunFailing(s, n);
      const RunEndKind first = end();
      if (first != RunEndKind::RuntimeError && getenv("BV_DEBUG")) {
        std::printf("as usual: step %d last %d %s\n", (int)FailedStep(disk()),
                    (int)disk().Last().operation, disk().Last().path.c_str());
      }
      if (first != s.end && first != RunEndKind::RuntimeError && getenv("BV_DEBUG")) {
        for (int r = 1; r <= 25; ++r) std::printf("%s\n", Row(r).c_str());
      }
      const Files now = DriveFiles();
      if (first == RunEndKind::RuntimeError) {
        ++failedRuns;
        for (const auto& [path, bytes] : now) {
          EXPECT_EQ(path.find(".BOOTVANE"), std::string::npos) << "left behind: " << path;
          // A run that failed once it had begun the switch leaves its intent record for the next
          // run, which finishes or undoes it (the second run below).
          if (path == "TAV\\TAV.SWI") continue;
          const auto was = In(before, path), made = In(after, path);
          if (IsStoreFile(path) && was && made) {
            EXPECT_TRUE(bytes.size() == was->size() || bytes.size() == made->size()) << path;
            continue;
          }
          bool copy = false;  // the first run keeps copies of the root files as they were
          for (const auto& [from, old] : before) copy = copy || bytes == old;
          EXPECT_TRUE(bytes == was || bytes == made || copy)
              << path << " is neither as it was nor as the run makes it";
        }
        const bool old = In(now, "AUTOEXEC.BAT") == In(before, "AUTOEXEC.BAT") &&
                         In(now, "CONFIG.SYS") == In(before, "CONFIG.SYS");
        const bool fresh = In(now, "AUTOEXEC.BAT") == In(after, "AUTOEXEC.BAT") &&
                           In(now, "CONFIG.SYS") == In(after, "CONFIG.SYS");
        EXPECT_TRUE(old || fresh) << "the root holds half of each configuration";
      } else {
        // A read the run could do without, a directory's sync the disk answers as done once its
        // renames are made, or an image's table write it makes again: the run ends as usual,
        // with the files it makes.
        ++endedAsUsual;
        EXPECT_EQ(first, s.end) << "a failed " << Kind() << " ended the run another way";

        EXPECT_EQ(Differences(now, after), "") << "ended as usual, but not with its files";
      }
      // The second plain run: the operation again, which makes its result, or a start and an
      // end of TAV, which finds what the failed run left in order and changes nothing of it.
      // A run that failed after its last change but before the switch's intent record went
      // has made its result: the next start only finishes the switch, and the keys given
      // again would change what is already changed.
      if (Differences(now, after).empty()) continue;
      Files made = now;
      made.erase("TAV\\TAV.SWI");
      const bool keysAgain = s.repeatable && !Differences(made, after).empty();
      RunAgain(s, keysAgain);
      EXPECT_EQ(end(), keysAgain ? s.end : RunEndKind::Program) << failureDetail();
      EXPECT_EQ(Differences(DriveFiles(), s.repeatable ? after : now), "")
          << "the second run did not end with the files of an uninterrupted one";
    }
    std::printf(
        "%s on %s: %llu %s steps, %llu failed in turn: %d runs ended in the run-time "
        "error report, %d as usual\n",
        s.what.c_str(),
        kind_ == SweptDrive::kDevice
            ? "a block device"
            : (kind_ == SweptDrive::kImage ? "a FAT16 image" : "a directory drive"),
        static_cast<unsigned long long>(reads), Kind(), static_cast<unsigned long long>(samples),
        failedRuns, endedAsUsual);
  }

 private:
  const char* Kind() const { return steps_ == FileStep::kAnyRead ? "read" : "change"; }

  SweptDrive kind_;
  FileStep steps_;
  std::unique_ptr<LoopDevice> loop_;
};

class DirectoryReadFaultSweepTest : public OperationFaultSweep {
 protected:
  DirectoryReadFaultSweepTest() : OperationFaultSweep(SweptDrive::kDirectory, FileStep::kAnyRead) {}
};

class ImageReadFaultSweepTest : public OperationFaultSweep {
 protected:
  ImageReadFaultSweepTest() : OperationFaultSweep(SweptDrive::kImage, FileStep::kAnyRead) {}
};

class DeviceReadFaultSweepTest : public OperationFaultSweep {
 protected:
  DeviceReadFaultSweepTest() : OperationFaultSweep(SweptDrive::kDevice, FileStep::kAnyRead) {}
};

// The same operations with each write, sync, close, rename and delete failing in turn.
class DirectoryChangeFaultSweepTest : public OperationFaultSweep {
 protected:
  DirectoryChangeFaultSweepTest() : OperationFaultSweep(SweptDrive::kDirectory, FileStep::kAny) {}
};

class ImageChangeFaultSweepTest : public OperationFaultSweep {
 protected:
  ImageChangeFaultSweepTest() : OperationFaultSweep(SweptDrive::kImage, FileStep::kAny) {}
};

// One operation a test, so that the sweeps of the operations run side by side.
TEST_P(DirectoryReadFaultSweepTest, EveryFailedReadEndsTheRunOrLeavesItsResult) {
  Sweep(Scenarios()[GetParam()]);
}

TEST_P(ImageReadFaultSweepTest, EveryFailedReadEndsTheRunOrLeavesItsResult) {
  Sweep(Scenarios()[GetParam()]);
}

TEST_P(DirectoryChangeFaultSweepTest, EveryFailedChangeEndsTheRunOrLeavesItsResult) {
  Sweep(Scenarios()[GetParam()]);
}

TEST_P(ImageChangeFaultSweepTest, EveryFailedChangeEndsTheRunOrLeavesItsResult) {
  Sweep(Scenarios()[GetParam()]);
}

// On a block device, the activation alone: the device reads as the image does.
TEST_F(DeviceReadFaultSweepTest, EveryFailedReadOfAnActivationEndsTheRunOrLeavesItsResult) {
  if (!NoDevice().empty()) GTEST_SKIP() << NoDevice();
  for (const Scenario& s : Scenarios()) {
    if (s.what == "Enter") Sweep(s);
  }
}

// The operations by name: "F2_on_the_active_entry".
std::string OperationName(const testing::TestParamInfo<size_t>& info) {
  const std::string what = Scenarios()[info.param].what;
  std::string name;
  for (char c : what) {
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Operations, DirectoryReadFaultSweepTest,
                         testing::Range(size_t{0}, Scenarios().size()), OperationName);
INSTANTIATE_TEST_SUITE_P(Operations, ImageReadFaultSweepTest,
                         testing::Range(size_t{0}, Scenarios().size()), OperationName);
INSTANTIATE_TEST_SUITE_P(Operations, DirectoryChangeFaultSweepTest,
                         testing::Range(size_t{0}, Scenarios().size()), OperationName);
INSTANTIATE_TEST_SUITE_P(Operations, ImageChangeFaultSweepTest,
                         testing::Range(size_t{0}, Scenarios().size()), OperationName);

}  // namespace
}  // namespace bv
