// INSTALL over an installation whose TAV was stopped in the middle of a switch of the active
// pair (its intent record TAV.SWI left in the home directory): the switch is finished or undone
// before anything is carried, so the installation's setup file names the pair the root holds
// and the intent record is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/install_fixture.h"
#include "install/old_release_fixture.h"
#include "store/switch_intent.h"

namespace bv {
namespace {

class InterruptedSwitchInstallTest : public InstallMachine {
 protected:
  void Place(const old_release::Release& release) {
    for (const auto& [name, bytes] : release.files) WriteHost("c/TAV/" + name, bytes);
  }

  // The root file given the bytes and stamp of a stored file, as a switch copies it.
  void CopyToRoot(const std::string& stored, const std::string& root) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(disk().ReadFile(stored, &bytes), 0);
    DosStamp stamp = Stamp(stored);
    ASSERT_EQ(disk().ReplaceFile(root, bytes, &stamp), 0);
  }

  RootFileState RootState(const std::string& path) {
    RootFileState state;
    EXPECT_EQ(ReadRootFileState(disk(), path, &state), 0);
    return state;
  }
};

TEST_F(InterruptedSwitchInstallTest, TheSwitchIsFinishedOrUndoneBeforeTheSettingsAreCarried) {
  struct Case {
    const char* what;
    bool rootSwitched;        // the root holds the pair switched to
    const char* activeAfter;  // the active description the installation names afterwards
  };
  for (const Case& c : std::vector<Case>{{"the root already holds GAMES", true, "Games"},
                                         {"the root still holds the pair before", false, "Work"}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Place(old_release::ThisRelease());
    StartHost("a");
    // The intent: from Work to Games, with the root as it was before the switch.
    SwitchIntent intent;
    intent.bootDrive = "C:\\";
    intent.from = {"Work", "A02", "C02"};
    intent.to = {"Games", "A06", "C06"};
    intent.storedAutoexec = "C:\\TAV\\GAMES.A06";
    intent.storedConfig = "C:\\TAV\\GAMES.C06";
    intent.rootAutoexec = RootState("C:\\AUTOEXEC.BAT");
    intent.rootConfig = RootState("C:\\CONFIG.SYS");
    const std::string text = SwitchIntentText(intent);
    WriteHost("c/TAV/TAV.SWI", text);
    if (c.rootSwitched) {
      CopyToRoot("C:\\TAV\\GAMES.A06", "C:\\AUTOEXEC.BAT");
      CopyToRoot("C:\\TAV\\GAMES.C06", "C:\\CONFIG.SYS");
    }
    const std::string rootAutoexec = ReadHost("c/AUTOEXEC.BAT");

    InstallFailing(old_release::ThisRelease().choice, 0);
    ASSERT_EQ(end(), End::Program) << failureDetail();
    EXPECT_FALSE(std::filesystem::exists(HostPath("c/TAV/TAV.SWI")));
    EXPECT_EQ(ReadHost("c/AUTOEXEC.BAT"), rootAutoexec) << "the root is never written by INSTALL";
    SetupRecord setup;
    const std::string cfg = ReadHost("c/TAV/TAV.CFG");
    ASSERT_GE(cfg.size(), setup.bytes.size());
    std::copy_n(cfg.begin(), setup.bytes.size(), setup.bytes.begin());
    EXPECT_EQ(setup.ActiveDescription(), c.activeAfter);
    EXPECT_EQ(setup.ActiveAutoexecExt(), c.rootSwitched ? "A06" : "A02");
    EXPECT_EQ(setup.ActiveConfigExt(), c.rootSwitched ? "C06" : "C02");
  }
}

}  // namespace
}  // namespace bv
