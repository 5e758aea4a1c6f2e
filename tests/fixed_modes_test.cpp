// TAV and INSTALL on a mounted FAT file system, whose modes its mount fixes: every mode change
// the disk makes is refused, as vfat (EPERM), a FUSE FAT driver (ENOSYS) or another driver
// (EOPNOTSUPP) refuses it. Each run over every operation that changes a mode — an activation
// with the root files kept read-only and without, a save of the add dialog, a save of the
// setup screen, INSTALL fresh and over an installation — ends exactly as the same run where
// modes are kept, leaving the same files byte for byte.
#include <errno.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "host/terminal/dos_key.h"
#include "install/install_fixture.h"
#include "store/config_entry.h"
#include "tests/fixtures/tav_machine_fixture.h"
#include "tests/fixtures/tree_snapshot_fixture.h"

namespace bv {
namespace {

const std::vector<std::pair<int, const char*>> kRefusals = {
    {EPERM, "EPERM"}, {ENOSYS, "ENOSYS"}, {EOPNOTSUPP, "EOPNOTSUPP"}};

// How a run ended and what it left: the end, the exit code, every file of the machine by its
// path below the machine's directory, and how many mode changes the disk was asked for.
struct Outcome {
  int end = 0;
  int exitCode = 0;
  std::map<std::string, std::string> files;
  uint64_t modeChanges = 0;
};

// Every file's bytes. In TAV.DAT the stored files' times and dates are blanked: a pair the add
// dialog stores is stamped with the time it is written, so two runs a two-second step apart
// differ there whatever the modes (the stamps themselves are the add dialog's tests' subject).
std::map<std::string, std::string> FileBytes(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& [path, state] : SnapshotTree(root)) {
    std::string bytes = state.bytes;
    if (path.size() >= 7 && path.compare(path.size() - 7, 7, "TAV.DAT") == 0) {
      for (size_t record = 0; record + kConfigEntrySize <= bytes.size();
           record += kConfigEntrySize) {
        for (size_t at = entry_offset::kAutoexecTime; at < entry_offset::kFileName; ++at) {
          bytes[record + at] = ' ';
        }
      }
    }
    files[path] = bytes;
  }
  return files;
}

// The run with modes refused ends as the run with modes kept, with the same files.
void ExpectSameOutcome(const Outcome& kept, const Outcome& refused) {
  EXPECT_GT(refused.modeChanges, 0u) << "the run changed no mode";
  EXPECT_EQ(refused.end, kept.end);
  EXPECT_EQ(refused.exitCode, kept.exitCode);
  std::vector<std::string> differ;
  for (const auto& [path, bytes] : kept.files) {
    auto it = refused.files.find(path);
    if (it == refused.files.end() || it->second != bytes) differ.push_back(path);
  }
  for (const auto& [path, bytes] : refused.files) {
    if (kept.files.count(path) == 0) differ.push_back(path);
  }
  EXPECT_EQ(differ, std::vector<std::string>{}) << "files that differ";
}

class FixedModesTavTest : public TavMachine {
 protected:
  struct Scenario {
    std::string what;
    std::function<void(FixedModesTavTest&)> prepare;  // entries, root files, settings and keys
    End end;
  };

  Outcome RunWith(const Scenario& scenario, int refusal) {
    Restart();
    scenario.prepare(*this);
    uint64_t before = 0;
    Run([&] {
      FailModeChanges(disk(), refusal);
      before = ModeChangeCount(disk());
    });
    Outcome outcome{static_cast<int>(end()), exitCode(), FileBytes(hostDir()),
                    ModeChangeCount(disk()) - before};
    FailModeChanges(disk(), 0);
    return outcome;
  }
};

TEST_F(FixedModesTavTest, EveryModeChangeOfTavMayBeRefused) {
  auto activation = [](const std::string& rootReadOnly) {
    return [rootReadOnly](FixedModesTavTest& m) {
      m.AddEntry(1, "Office", "CONFIG1");
      m.AddEntry(2, "Home", "CONFIG2", "", StoredDay(30));
      m.MakeActive(1);
      m.setup().SetRootReadOnly(rootReadOnly);
      m.host().PushKey(Extended(scan::kDown));
      m.host().PushKey(Ordinary(13));
    };
  };
  const std::vector<Scenario> scenarios = {
      {"an activation keeping the root files read-only", activation("Y"), End::Restart},
      {"an activation leaving the root files writable", activation("N"), End::Restart},
      {"a save of the add dialog",
       [](FixedModesTavTest& m) {
         m.AddEntry(1, "Office", "CONFIG1");
         m.MakeActive(1);
         m.PushAddFromRootKeys("Work");
         m.host().PushKey(Extended(scan::kF10));
       },
       End::Program},
      {"a save of the setup screen turning RootReadOnly to Y",
       [](FixedModesTavTest& m) {
         m.AddEntry(1, "Office", "CONFIG1");
         m.MakeActive(1);
         m.WriteStored("C:\\EDIT.EXE", {"an editor"}, StoredDay());
         m.setup().SetEditorPath("C:\\EDIT.EXE");
         m.setup().SetRootReadOnly("N");
         m.host().PushKey(Extended(scan::kF7));
         for (int i = 0; i < 4; ++i) m.host().PushKey(Extended(scan::kDown));
         for (int i = 0; i < 2; ++i) m.host().PushKey(Extended(scan::kDel));
         m.host().PushKeys("y");
         m.host().PushKey(Ordinary(27));
         m.host().PushKey(Ordinary(13));  // "Save Setup Changes [Y/N]:" with its Y
         m.host().PushKey(Extended(scan::kF10));
       },
       End::Program},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.what);
    const Outcome kept = RunWith(scenario, 0);
    ASSERT_EQ(kept.end, static_cast<int>(scenario.end));
    if (scenario.what.find("setup") != std::string::npos) {
      EXPECT_EQ(SetupOnDisk().RootReadOnly(), "Y");
    }
    for (const auto& [refusal, name] : kRefusals) {
      SCOPED_TRACE(name);
      ExpectSameOutcome(kept, RunWith(scenario, refusal));
    }
  }
}

class FixedModesInstallTest : public InstallMachine {
 protected:
  struct Scenario {
    std::string what;
    std::function<void(FixedModesInstallTest&)> prepare;  // C:\TAV before, and the keys
  };

  Outcome RunWith(const Scenario& scenario, int refusal) {
    TearDown();
    SetUp();
    scenario.prepare(*this);
    FailModeChanges(disk(), refusal);
    const uint64_t before = ModeChangeCount(disk());
    Run();
    return Outcome{static_cast<int>(end()), exitCode(), FileBytes(HostPath("c")),
                   ModeChangeCount(disk()) - before};
  }
};

TEST_F(FixedModesInstallTest, EveryModeChangeOfInstallMayBeRefused) {
  const std::vector<Scenario> scenarios = {
      {"a fresh installation", [](FixedModesInstallTest& m) { m.host().PushKey(Ordinary(13)); }},
      {"an installation over this release",
       [](FixedModesInstallTest& m) {
         m.WriteHost("c/TAV/TAV.EXE", "old program");
         const auto setup = DistributedSetupRecord();
         m.WriteHost("c/TAV/TAV.CFG", std::vector<uint8_t>(setup.begin(), setup.end()));
         m.WriteHost("c/TAV/TAV.DAT", DistributedConfigList());
         m.host().PushKey(Ordinary(13));
         m.host().PushKeys("3");
         m.host().PushKey(Ordinary(13));
       }},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.what);
    const Outcome kept = RunWith(scenario, 0);
    ASSERT_EQ(kept.end, static_cast<int>(End::Program));
    EXPECT_EQ(Row(3), "Installation Has Been Completed.");
    for (const auto& [refusal, name] : kRefusals) {
      SCOPED_TRACE(name);
      ExpectSameOutcome(kept, RunWith(scenario, refusal));
      EXPECT_EQ(Row(3), "Installation Has Been Completed.");
    }
  }
}

}  // namespace
}  // namespace bv
