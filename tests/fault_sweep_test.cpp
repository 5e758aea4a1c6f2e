// Every write, sync, close and rename of the file layer is made to fail in turn, one per run,
// over the whole of an activation, a save of the add dialog and the reconciliation choice that
// copies the root files into the active configuration. After each run every file the run
// changes is wholly as it was or wholly as the run makes it, the root pair is one
// configuration or the other, no temporary file is left, and the run ends in the run-time
// error report, never in an orderly end or a restart.
//
// And at every step of an activation, on the main screen and on the command line, a second
// program finds the home directory and the drive held, and a TERM that comes then arrives
// only when the root pair and TAV.CFG name the same configuration.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/disk/disk_faults_fixture.h"
#include "host/process/run_lock.h"
#include "host/terminal/dos_key.h"
#include "store/setup_record.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/tav_machine_fixture.h"

namespace bv {
namespace {

// Every file of the machine with its bytes.
using Files = std::map<std::string, std::string>;

class FaultSweepTest : public TavMachine {
 protected:
  struct Scenario {
    std::string what;
    std::function<void(FaultSweepTest&)> prepare;  // entries, root files and keys
    End end;                                       // how the run ends without a fault
  };

  // Every file of the machine by its path below the machine's directory ("TAV/TAV.CFG").
  Files AllFiles() {
    Files files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(hostDir())) {
      if (!e.is_regular_file()) continue;
      const std::string path = e.path().string();
      files[path.substr(hostDir().size() + 1)] = e2e::ReadHostFile(path);
    }
    return files;
  }
  static bool IsStoreFile(const std::string& path) {
    return path.size() >= 7 && (path.compare(path.size() - 7, 7, "TAV.CFG") == 0 ||
                                path.compare(path.size() - 7, 7, "TAV.DAT") == 0);
  }
  std::optional<std::string> In(const Files& files, const std::string& path) {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }

  // A fresh machine prepared for the scenario, run with the nth counted file operation
  // failing (0: none); answers how many operations the run made.
  uint64_t RunWith(const Scenario& scenario, int n) {
    Restart();
    scenario.prepare(*this);
    uint64_t start = 0;
    Run([&] {
      start = FileOperationCount(disk());
      FailNthFileOperation(disk(), n);
    });
    return FileOperationCount(disk()) - start;
  }

  void Sweep(const Scenario& scenario) {
    SCOPED_TRACE(scenario.what);
    // The run without a fault: what the files were, and what they become.
    Restart();
    scenario.prepare(*this);
    WriteStore();
    const Files before = AllFiles();
    const uint64_t operations = RunWith(scenario, 0);
    ASSERT_EQ(end(), scenario.end);
    const Files after = AllFiles();
    ASSERT_NE(before, after);
    ASSERT_GT(operations, 4u);

    int directorySyncs = 0;
    for (int n = 1; n <= static_cast<int>(operations); ++n) {
      SCOPED_TRACE(testing::Message() << "operation " << n << " of " << operations);
      RunWith(scenario, n);
      const Files now = AllFiles();
      if (FailedStep(disk()) == FileStep::kDirectorySync) {
        // After the renames: the change is in place, and the run goes on with it.
        EXPECT_EQ(end(), scenario.end);
        ASSERT_EQ(now.size(), after.size());
        for (const auto& [path, bytes] : after) {
          const auto present = In(now, path);
          ASSERT_TRUE(present.has_value()) << path;
          // The store files carry the time of the run in their records; their size is theirs.
          if (IsStoreFile(path)) {
            EXPECT_EQ(present->size(), bytes.size()) << path;
          } else {
            EXPECT_EQ(*present, bytes) << path;
          }
        }
        ++directorySyncs;
        continue;
      }
      EXPECT_EQ(end(), End::RuntimeError);
      for (const auto& [path, bytes] : now) {
        EXPECT_EQ(path.find(".bootvane-"), std::string::npos) << "left behind: " << path;
      }
      for (const Files* side : {&before, &after}) {
        for (const auto& [path, bytes] : *side) {
          const auto present = In(now, path);
          if (IsStoreFile(path)) {
            // Written more than once in a run, so it may stand between the two; never half.
            ASSERT_TRUE(present.has_value()) << path;
            EXPECT_EQ(present->size(), bytes.size()) << path;
            continue;
          }
          EXPECT_TRUE(present == In(before, path) || present == In(after, path))
              << path << " is neither as it was nor as the run makes it";
        }
      }
      // The root pair: one configuration or the other, never one file of each.
      const auto autoexec = In(now, "AUTOEXEC.BAT");
      const auto config = In(now, "CONFIG.SYS");
      const bool old = autoexec == In(before, "AUTOEXEC.BAT") && config == In(before, "CONFIG.SYS");
      const bool fresh = autoexec == In(after, "AUTOEXEC.BAT") && config == In(after, "CONFIG.SYS");
      EXPECT_TRUE(old || fresh) << "the root holds half of each configuration";
      // A stored pair changes as one too.
      for (const std::string name : {"CONFIG1", "CONFIG2"}) {
        const std::string a = "TAV/" + name + ".A0" + name.back();
        const std::string c = "TAV/" + name + ".C0" + name.back();
        const bool pairOld = In(now, a) == In(before, a) && In(now, c) == In(before, c);
        const bool pairNew = In(now, a) == In(after, a) && In(now, c) == In(after, c);
        EXPECT_TRUE(pairOld || pairNew) << name << " holds half of each version";
      }
    }
    EXPECT_GT(directorySyncs, 0) << "no directory was synced after its renames";
  }
};

TEST_F(FaultSweepTest, EveryFailingFileOperationLeavesWholeFiles) {
  const std::vector<Scenario> scenarios = {
      {"an activation",
       [](FaultSweepTest& m) {
         m.AddEntry(1, "Office", "CONFIG1");
         m.AddEntry(2, "Home", "CONFIG2", "", StoredDay(30));
         m.MakeActive(1);
         m.host().PushKey(Extended(scan::kDown));
         m.host().PushKey(Ordinary(13));
       },
       End::Restart},
      {"a save of the add dialog",
       [](FaultSweepTest& m) {
         m.AddEntry(1, "Office", "CONFIG1");
         m.MakeActive(1);
         m.PushAddFromRootKeys("Work");
         m.host().PushKey(Extended(scan::kF10));
       },
       End::Program},
      {"reconciliation choice 2",
       [](FaultSweepTest& m) {
         m.AddEntry(1, "Office", "CONFIG1");
         m.MakeActive(1);
         m.EditRootByHand("AUTOEXEC.BAT");
         m.EditRootByHand("CONFIG.SYS");
         m.host().PushKey(Extended(scan::kF10));  // leaving: the root check finds the change
         m.host().PushKeys("2");
       },
       End::Program},
  };
  for (const Scenario& scenario : scenarios) Sweep(scenario);
}

// What the machine held when the TERM arrived: which configuration the root pair is (by the
// stored files of CONFIG1 and CONFIG2) and which one TAV.CFG names. The handler reads files,
// which a handler may not do in general; here the signal is raised by the test itself and
// arrives inside the program's own call that lets it through, so nothing is half-done.
struct AtTerm {
  bool arrived = false;
  std::string root;      // "A01", "A02", or "mixed"
  std::string recorded;  // TAV.CFG's ActiveAutoexecExt
};
AtTerm gAtTerm;
std::string gMachine;

void SnapshotOnTerm(int) {
  gAtTerm.arrived = true;
  const std::string autoexec = e2e::ReadHostFile(gMachine + "/AUTOEXEC.BAT");
  const std::string config = e2e::ReadHostFile(gMachine + "/CONFIG.SYS");
  gAtTerm.root = "mixed";
  for (const char* n : {"1", "2"}) {
    const std::string name = gMachine + "/TAV/CONFIG" + n;
    if (autoexec == e2e::ReadHostFile(name + ".A0" + n) &&
        config == e2e::ReadHostFile(name + ".C0" + n)) {
      gAtTerm.root = std::string("A0") + n;
    }
  }
  SetupRecord record;
  const std::string bytes = e2e::ReadHostFile(gMachine + "/TAV/TAV.CFG");
  if (bytes.size() >= record.bytes.size()) {
    std::copy(bytes.begin(), bytes.begin() + record.bytes.size(), record.bytes.begin());
  }
  gAtTerm.recorded = record.ActiveAutoexecExt();
}

TEST_F(FaultSweepTest, EveryStepOfAnActivationHoldsTheLockAndTheEndingSignals) {
  struct sigaction on = {}, before = {};
  on.sa_handler = SnapshotOnTerm;
  sigemptyset(&on.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &on, &before), 0);
  const std::vector<Scenario> scenarios = {
      {"an activation on the main screen",
       [](FaultSweepTest& m) {
         m.host().PushKey(Extended(scan::kDown));
         m.host().PushKey(Ordinary(13));
       },
       End::Restart},
      {"an activation on the command line",
       [](FaultSweepTest& m) { m.host().SetCommandTail(" /CONFIG2"); }, End::Restart},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.what);
    auto prepare = [&] {
      Restart();
      AddEntry(1, "Office", "CONFIG1");
      AddEntry(2, "Home", "CONFIG2", "", StoredDay(30));
      MakeActive(1);
      scenario.prepare(*this);
      gMachine = hostDir();
    };
    prepare();
    uint64_t start = 0;
    Run([&] { start = FileOperationCount(disk()); });
    ASSERT_EQ(end(), End::Restart);
    const uint64_t operations = FileOperationCount(disk()) - start;
    ASSERT_GT(operations, 8u);  // the pair and the record, each written, synced, closed, renamed
    for (int n = 1; n <= static_cast<int>(operations); ++n) {
      SCOPED_TRACE(testing::Message() << "step " << n << " of " << operations);
      prepare();
      gAtTerm = AtTerm{};
      std::optional<std::string> busy;
      Run([&] {
        AtNthFileOperation(disk(), n, [&] {
          // A second program now: the home directory and the drive are held.
          DosDisk second("C=" + hostDir(), hostDir() + "/TAV");
          try {
            HoldForRun(second, "C:\\TAV");
          } catch (const ProgramBusy& held) {
            busy = held.what;
          }
          raise(SIGTERM);
        });
      });
      EXPECT_EQ(end(), End::Restart);
      EXPECT_EQ(busy, std::optional<std::string>("drive C:"));
      ASSERT_TRUE(gAtTerm.arrived);
      EXPECT_NE(gAtTerm.root, "mixed");
      EXPECT_EQ(gAtTerm.recorded, gAtTerm.root) << "TERM came between the pair and the record";
    }
  }
  sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
}  // namespace bv
