// doc/fleet.md run as it stands: its Ansible playbook against 21 local drive directories
// (demo machines, ansible_connection: local), of which one lacks a driver that the
// configuration's CONFIG.SYS loads; then its xargs loop on the same machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/setup_record.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"
#include "tests/fixtures/tmux_session_fixture.h"

namespace bv::e2e {
namespace {

namespace fs = std::filesystem;

// This is also the playbook's fork count (-f), so Ansible may work on all the hosts at once.
constexpr int kMachines = 21;
constexpr int kBroken = 7;  // lacks C:\DOS\EMM386.EXE, which every demo CONFIG.SYS loads

// Numbers below 10 get a leading zero (7 gives pc07, 21 gives pc21), so sorting by text is sorting
// by number up to 99. The comparison of the shell loop's sorted output needs this.
std::string MachineName(int n) { return (n < 10 ? "pc0" : "pc") + std::to_string(n); }

// Every file below a directory with its bytes and modification time.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const struct timespec t = ModificationTime(e.path().string());
    // The modification time is joined to the bytes, so a file rewritten with the same content
    // still counts as changed.
    files[e.path().string()] = ReadHostFile(e.path().string()) + "@" + std::to_string(t.tv_sec) +
                               "." + std::to_string(t.tv_nsec);
  }
  return files;
}

class FleetE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (system("command -v ansible-playbook >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "ansible-playbook is not installed (tools/setup-machine installs it)";
    }
    dir_ = MakeScratchDirectory("bv-fleet");
    fleet_ = dir_ + "/fleet";
    fs::create_directories(fleet_);
    for (int n = 1; n <= kMachines; ++n) {
      // A failed ASSERT here ends SetUp, and googletest then skips the test body, so the test
      // never runs on a partly built fleet.
      const ProgramRun made = RunWithoutTerminal(ShellQuote(BuildPath("make-demo-machine")) + " " +
                                                     ShellQuote(fleet_ + "/" + MachineName(n)) +
                                                     " " + ShellQuote(BuildPath("dist")),
                                                 dir_);
      ASSERT_EQ(made.status, 0) << made.err;
    }
    // Removed before the test takes its snapshot of this machine, so the missing driver is part of
    // the state that must stay unchanged.
    fs::remove(C(kBroken) + "/DOS/EMM386.EXE");
  }
  void TearDown() override { RemoveScratchDirectory(dir_); }

  std::string C(int n) const { return fleet_ + "/" + MachineName(n) + "/c"; }
  // Joined in the same form as Stored, AUTOEXEC.BAT first, so one comparison shows whether both
  // root files are the stored pair.
  std::string Root(int n) const {
    return ReadHostFile(C(n) + "/AUTOEXEC.BAT") + "--" + ReadHostFile(C(n) + "/CONFIG.SYS");
  }
  // For GAMES and slot 03 this reads GAMES.A03 and GAMES.C03, the counterparts of AUTOEXEC.BAT and
  // CONFIG.SYS.
  std::string Stored(int n, const std::string& name, const std::string& slot) const {
    return ReadHostFile(C(n) + "/TAV/" + name + ".A" + slot) + "--" +
           ReadHostFile(C(n) + "/TAV/" + name + ".C" + slot);
  }
  std::string Active(int n) const {
    return ReadSetupFile(C(n) + "/TAV/TAV.CFG").ActiveDescription();
  }

  std::string dir_, fleet_;
};

TEST_F(FleetE2e, ThePlaybookSwitchesEveryMachineButTheOneItsCheckStops) {
  // The indentation is YAML structure: vars holds what the hosts share, and each host added below
  // brings its own drive and home directory.
  std::string inventory = "dos_machines:\n  vars:\n    tav: " + BuildPath("tav") +
                          "\n    ansible_connection: local\n"
                          "    ansible_python_interpreter: \"{{ ansible_playbook_python }}\"\n"
                          "  hosts:\n";
  for (int n = 1; n <= kMachines; ++n) {
    inventory += "    " + MachineName(n) + ":\n      bootvane_drives: C=" + C(n) +
                 "\n      tav_home: " + C(n) + "/TAV\n";
  }
  WriteHostFile(dir_ + "/inventory.yml", inventory);
  // ANSIBLE_CONFIG points at this empty file, so the settings of whoever runs the test have no
  // effect.
  WriteHostFile(dir_ + "/ansible.cfg", "");
  fs::create_directories(dir_ + "/home");
  // Must be taken before the playbook runs, as it is what the stopped machine is compared with
  // afterwards.
  const auto broken = Tree(C(kBroken));

  const ProgramRun play = RunWithoutTerminal(
      "ansible-playbook -i " + ShellQuote(dir_ + "/inventory.yml") + " " +
          ShellQuote(std::string(BOOTVANE_SOURCE_DIR) + "/doc/fleet/switch.yml") +
          " -e configuration=GAMES -e configuration_password=joystick -f " +
          std::to_string(kMachines),
      dir_,
      {{"HOME", dir_ + "/home"},
       {"ANSIBLE_CONFIG", dir_ + "/ansible.cfg"},
       {"ANSIBLE_COLLECTIONS_PATH", std::string(BOOTVANE_SOURCE_DIR) + "/ansible"},
       {"ANSIBLE_HOME", dir_ + "/home/.ansible"},
       {"ANSIBLE_LOCAL_TEMP", dir_ + "/home/tmp"},
       {"ANSIBLE_REMOTE_TEMP", dir_ + "/home/tmp"},
       {"ANSIBLE_NOCOLOR", "1"},
       {"ANSIBLE_RETRY_FILES_ENABLED", "0"}});
  // 2: a host failed.
  EXPECT_EQ(play.status, 2) << play.out << play.err;

  int switched = 0;
  for (int n = 1; n <= kMachines; ++n) {
    SCOPED_TRACE(MachineName(n));
    // The groups are ok, changed and failed. The dot does not match a line end, so all three come
    // from the same host's recap line.
    const std::regex recap(MachineName(n) + " +: ok=(\\d+) +changed=(\\d+) .*failed=(\\d+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(play.out, m, recap)) << play.out;
    if (n == kBroken) {
      // No task may succeed on this host before the one that fails.
      EXPECT_EQ(m[1], "0");
      EXPECT_EQ(m[3], "1");
      EXPECT_EQ(Tree(C(n)), broken) << "the check stopped it before anything was written";
      continue;
    }
    EXPECT_EQ(m[2], "1");
    EXPECT_EQ(m[3], "0");
    EXPECT_EQ(Root(n), Stored(n, "GAMES", "03"));
    EXPECT_EQ(Active(n), "Games - Maximum Conventional Memory");
    ++switched;
  }
  EXPECT_EQ(switched, kMachines - 1);
  // The check's line, as Ansible shows it in JSON.
  EXPECT_NE(play.out.find("C:\\\\TAV\\\\GAMES.C03:3: DEVICE=C:\\\\DOS\\\\EMM386.EXE NOEMS "
                          "NOVCPI: C:\\\\DOS\\\\EMM386.EXE not found"),
            std::string::npos)
      << play.out;
  EXPECT_EQ(play.out.find("joystick"), std::string::npos) << "the password is never logged";

  // The shell loop of fleet.md, as it stands there, back to DEFAULT.
  const std::string doc = ReadHostFile(std::string(BOOTVANE_SOURCE_DIR) + "/doc/fleet.md");
  const size_t start = doc.find("```sh\nfleet=/srv/dos\n");
  ASSERT_NE(start, std::string::npos);
  const size_t end = doc.find("```\n", start + 6);
  // The 6 is the length of the opening fence with its line end, so the script starts at "fleet="
  // and stops before the closing fence.
  std::string loop = doc.substr(start + 6, end - start - 6);
  // The counts 14 and 10 are the lengths of the replaced texts. If fleet.md no longer holds one of
  // them, find gives npos and replace throws, which fails the test.
  loop.replace(loop.find("fleet=/srv/dos"), 14, "fleet=" + fleet_);
  loop.replace(loop.find("name=GAMES"), 10, "name=DEFAULT");
  WriteHostFile(dir_ + "/loop.sh", loop);
  const ProgramRun run = RunWithoutTerminal(
      "sh " + ShellQuote(dir_ + "/loop.sh"), dir_,
      {{"PATH", fs::path(BuildPath("tav")).parent_path().string() + ":" + getenv("PATH")}});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string expected;
  for (int n = 1; n <= kMachines; ++n) {
    // Dropping the last two characters, "/c", turns the drive's path into the machine's directory.
    expected +=
        C(n).substr(0, C(n).size() - 2) +
        (n == kBroken ? ": not switched, see " + C(n).substr(0, C(n).size() - 2) + "/check.log\n"
                      : ": 80\n");
  }
  // The machines answer in the order they finish.
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line + "\n");
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  EXPECT_EQ(sorted, expected) << run.err;
  // Switched back, and the machine the check stopped never left DEFAULT.
  for (int n = 1; n <= kMachines; ++n) {
    SCOPED_TRACE(MachineName(n));
    EXPECT_EQ(Root(n), Stored(n, "DEFAULT", "01"));
    EXPECT_EQ(Active(n), "Default Configuration");
  }
}

}  // namespace
}  // namespace bv::e2e
