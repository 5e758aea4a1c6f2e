// Every write, sync, close and rename of the file layer is made to fail in turn, one per run,
// over the whole of an activation, a save of the add dialog and the reconciliation choice that
// copies the root files into the active configuration. After each run every file the run
// changes is wholly as it was or wholly as the run makes it, the root pair is one
// configuration or the other, no temporary file is left, and the run ends in the run-time
// error report, never in an orderly end or a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/terminal/dos_key.h"
#include "tests/host_files.h"
#include "tests/virtual_tav_machine.h"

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
      start = disk().FileOperationCount();
      disk().FailNthFileOperation(n);
    });
    return disk().FileOperationCount() - start;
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

    for (int n = 1; n <= static_cast<int>(operations); ++n) {
      SCOPED_TRACE(testing::Message() << "operation " << n << " of " << operations);
      RunWith(scenario, n);
      EXPECT_EQ(end(), End::RuntimeError);
      const Files now = AllFiles();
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

}  // namespace
}  // namespace bv
