// The Ansible module bootvane.dos.tav run by ansible-playbook over local drive directories
// (demo machines, ansible_connection: local): doc/fleet/switch.yml over 20 machines and one
// that lacks a driver, in check mode, then twice for real; and one machine a case for the
// restart program, the password and root files changed by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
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

const std::string kSource = BOOTVANE_SOURCE_DIR;
const std::string kGamesDescription = "Games - Maximum Conventional Memory";

std::string MachineName(int n) { return (n < 10 ? "pc0" : "pc") + std::to_string(n); }

// What the default callback prints for a host's task: its state (ok, changed or FAILED!) and
// the result as JSON (-v shows it for every state).
struct TaskLine {
  std::string state, json;
};

// The host's last task line (the play's later task where there are two).
TaskLine HostTask(const std::string& out, const std::string& host) {
  TaskLine last;
  size_t lastAt = 0;
  for (const std::string state : {"ok", "changed", "fatal"}) {
    for (const std::string tail : {"] => {", "]: FAILED! => {"}) {
      const size_t at = out.rfind("\n" + state + ": [" + host + tail);
      if (at == std::string::npos || (!last.state.empty() && at < lastAt)) continue;
      const size_t json = out.find('{', at);
      last = {state, out.substr(json, out.find('\n', json) - json)};
      lastAt = at;
    }
  }
  return last;
}

// Every file and directory below `root` with its size, inode and change and modification
// times: any write, replacement or removal shows (TAV.EXE is the whole program, too big to
// read back 21 times a run).
std::map<std::string, std::string> Stamps(const std::string& root) {
  std::map<std::string, std::string> stamps;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (lstat(e.path().c_str(), &st) != 0) {
      stamps[e.path().string()] = "cannot be looked at";
      continue;
    }
    stamps[e.path().string()] =
        std::to_string(st.st_size) + " " + std::to_string(st.st_ino) + " " +
        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
        std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
  }
  return stamps;
}

// JSON as Ansible writes it: a DOS path's backslashes doubled.
std::string Json(std::string text) {
  for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2)) {
    text.insert(at, "\\");
  }
  return text;
}

class AnsibleModuleE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (system("command -v ansible-playbook >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "ansible-playbook is not installed (tools/setup-machine installs it)";
    }
    dir_ = MakeScratchDirectory("bv-ansible");
    fs::create_directories(dir_ + "/fleet");
    fs::create_directories(dir_ + "/home/tmp");
    WriteHostFile(dir_ + "/ansible.cfg", "");
  }
  void TearDown() override {
    if (!dir_.empty()) RemoveScratchDirectory(dir_);
  }

  std::string C(const std::string& machine) const { return dir_ + "/fleet/" + machine + "/c"; }
  void MakeMachine(const std::string& machine) {
    const ProgramRun made = MakeDemoMachine(dir_ + "/fleet/" + machine, dir_);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  std::string Root(const std::string& machine) const {
    return ReadHostFile(C(machine) + "/AUTOEXEC.BAT") + "--" +
           ReadHostFile(C(machine) + "/CONFIG.SYS");
  }
  std::string Stored(const std::string& machine, const std::string& name,
                     const std::string& slot) const {
    return ReadHostFile(C(machine) + "/TAV/" + name + ".A" + slot) + "--" +
           ReadHostFile(C(machine) + "/TAV/" + name + ".C" + slot);
  }
  std::string Active(const std::string& machine) const {
    return ReadSetupFile(C(machine) + "/TAV/TAV.CFG").ActiveDescription();
  }

  // The group dos_machines: the program of the build tree, and each host's drive map with
  // what else the host gives (indented YAML lines).
  void WriteInventory(const std::vector<std::pair<std::string, std::string>>& hosts) {
    std::string inventory = "dos_machines:\n  vars:\n    tav: " + BuildPath("tav") +
                            "\n    ansible_connection: local\n"
                            "    ansible_python_interpreter: \"{{ ansible_playbook_python }}\"\n"
                            "  hosts:\n";
    for (const auto& [host, vars] : hosts) {
      inventory += "    " + host + ":\n      bootvane_drives: C=" + C(host) + "\n" + vars;
    }
    WriteHostFile(dir_ + "/inventory.yml", inventory);
  }

  ProgramRun Play(const std::string& playbook, const std::string& options) {
    return RunWithoutTerminal("ansible-playbook -v -i " + ShellQuote(dir_ + "/inventory.yml") +
                                  " " + ShellQuote(playbook) + " " + options,
                              dir_,
                              {{"HOME", dir_ + "/home"},
                               {"ANSIBLE_CONFIG", dir_ + "/ansible.cfg"},
                               {"ANSIBLE_COLLECTIONS_PATH", kSource + "/ansible"},
                               {"ANSIBLE_HOME", dir_ + "/home/.ansible"},
                               {"ANSIBLE_LOCAL_TEMP", dir_ + "/home/tmp"},
                               {"ANSIBLE_REMOTE_TEMP", dir_ + "/home/tmp"},
                               {"ANSIBLE_NOCOLOR", "1"},
                               {"ANSIBLE_FORCE_COLOR", "0"},
                               {"ANSIBLE_RETRY_FILES_ENABLED", "0"}});
  }

  std::string dir_;
};

// The recap's changed and failed counts of a host.
std::pair<std::string, std::string> Recap(const std::string& out, const std::string& host) {
  const size_t at = out.find("\n" + host + " ", out.rfind("PLAY RECAP"));
  if (at == std::string::npos) return {"?", "?"};
  const std::string line = out.substr(at, out.find('\n', at + 1) - at);
  const std::regex recap("changed=(\\d+) .*failed=(\\d+)");
  std::smatch m;
  if (!std::regex_search(line, m, recap)) return {"?", "?"};
  return {m[1], m[2]};
}

TEST_F(AnsibleModuleE2e, TheFleetPlaybookSwitchesTwentyMachinesOnceAndItsCheckModeWritesNothing) {
  constexpr int kMachines = 21;
  constexpr int kBroken = 13;  // lacks C:\DOS\EMM386.EXE, which every demo CONFIG.SYS loads
  std::vector<std::pair<std::string, std::string>> hosts;
  for (int n = 1; n <= kMachines; ++n) {
    MakeMachine(MachineName(n));
    hosts.push_back({MachineName(n), ""});
  }
  fs::remove(C(MachineName(kBroken)) + "/DOS/EMM386.EXE");
  WriteInventory(hosts);
  const std::string playbook = kSource + "/doc/fleet/switch.yml";
  const std::string options =
      "-e configuration=GAMES -e configuration_password=joystick -f " + std::to_string(kMachines);
  const std::string checkLine = Json(
      "C:\\TAV\\GAMES.C03:3: DEVICE=C:\\DOS\\EMM386.EXE NOEMS NOVCPI: C:\\DOS\\EMM386.EXE not "
      "found");
  const auto fresh = Stamps(dir_ + "/fleet");

  // Check mode: what would change, and nothing written anywhere.
  const ProgramRun look = Play(playbook, options + " --check --diff");
  EXPECT_EQ(look.status, 2) << look.out << look.err;  // 2: a host failed
  for (int n = 1; n <= kMachines; ++n) {
    SCOPED_TRACE(MachineName(n));
    const std::string expected = n == kBroken ? "1" : "0";
    EXPECT_EQ(Recap(look.out, MachineName(n)),
              std::make_pair(std::string(n == kBroken ? "0" : "1"), expected))
        << look.out;
  }
  EXPECT_EQ(Stamps(dir_ + "/fleet"), fresh) << "check mode wrote to a drive";
  // The diff goes from the root files to GAMES's pair.
  for (const std::string line :
       {"--- C:\\CONFIG.SYS\n+++ C:\\TAV\\GAMES.C03\n", "-DEVICE=C:\\DOS\\EMM386.EXE NOEMS\n",
        "+DEVICE=C:\\DOS\\EMM386.EXE NOEMS NOVCPI\n", "--- C:\\AUTOEXEC.BAT\n",
        "-ECHO Default Configuration\n+ECHO Games - Maximum Conventional Memory\n"}) {
    EXPECT_NE(look.out.find(line), std::string::npos) << line << "\n" << look.out;
  }
  EXPECT_NE(HostTask(look.out, MachineName(kBroken)).json.find(checkLine), std::string::npos)
      << look.out;

  // The switch: every machine but the one whose check fails.
  const auto broken = Stamps(C(MachineName(kBroken)));
  const ProgramRun first = Play(playbook, options);
  EXPECT_EQ(first.status, 2) << first.out << first.err;
  for (int n = 1; n <= kMachines; ++n) {
    const std::string m = MachineName(n);
    SCOPED_TRACE(m);
    const TaskLine task = HostTask(first.out, m);
    if (n == kBroken) {
      EXPECT_EQ(task.state, "fatal");
      EXPECT_NE(task.json.find(checkLine), std::string::npos) << first.out;
      EXPECT_EQ(Stamps(C(m)), broken);
      continue;
    }
    EXPECT_EQ(task.state, "changed") << first.out;
    EXPECT_NE(task.json.find("\"restart_requested\": true"), std::string::npos) << task.json;
    EXPECT_NE(task.json.find("\"exit_status\": 80"), std::string::npos) << task.json;
    EXPECT_EQ(Root(m), Stored(m, "GAMES", "03"));
    EXPECT_EQ(Active(m), kGamesDescription);
  }

  // Again: nothing to do on any machine, and nothing written.
  const auto switched = Stamps(dir_ + "/fleet");
  const ProgramRun second = Play(playbook, options);
  EXPECT_EQ(second.status, 2) << second.out << second.err;
  for (int n = 1; n <= kMachines; ++n) {
    SCOPED_TRACE(MachineName(n));
    if (n == kBroken) continue;
    EXPECT_EQ(HostTask(second.out, MachineName(n)).state, "ok") << second.out;
    EXPECT_EQ(Recap(second.out, MachineName(n)),
              std::make_pair(std::string("0"), std::string("0")));
  }
  EXPECT_EQ(Stamps(dir_ + "/fleet"), switched) << "a run with nothing to do wrote to a drive";
  for (const ProgramRun* run : {&look, &first, &second}) {
    EXPECT_EQ(run->out.find("joystick"), std::string::npos) << "the password is never logged";
  }
}

// One machine a case, all in one run of the fleet playbook, first in check mode: the restart
// program's own status is the task's, restart: false leaves the restart to the caller, and a
// refusal is the task's failure with TAV's line and nothing written.
struct HostCase {
  std::string host;
  std::string vars;                   // host variables, indented for the inventory
  std::string checkState, checkText;  // what check mode reports
  std::string state, text;            // what the switch reports
  std::string root;                   // the configuration the root files are afterwards
  std::string hookLog;                // what the restart program was run with
};

TEST_F(AnsibleModuleE2e, TheRestartProgramPasswordAndRefusalsDecideEachMachinesResult) {
  const std::string hook = dir_ + "/restart-hook";
  WriteHostFile(hook, "#!/bin/sh\necho \"$1\" >>\"$HOOK_LOG\"\nexit \"$HOOK_STATUS\"\n");
  fs::permissions(hook, fs::perms::owner_all);
  auto withHook = [&](const std::string& host, const std::string& status) {
    return "      bootvane_environment:\n        BOOTVANE_RESTART: " + hook +
           "\n        HOOK_LOG: " + dir_ + "/" + host + ".log\n        HOOK_STATUS: \"" + status +
           "\"\n";
  };
  const std::string games = "      configuration: GAMES\n";
  const std::string password = "      configuration_password: joystick\n";
  const std::vector<HostCase> cases = {
      {"hooked", games + password + withHook("hooked", "0"), "changed", "\"restarted\": false",
       "changed", "\"restarted\": true", "GAMES", "warm\n"},
      {"hookfails", games + password + withHook("hookfails", "3"), "changed", "", "fatal",
       "GAMES is active, but the restart program " + hook + " ended with status 3", "GAMES",
       "warm\n"},
      {"norestart", games + password + "      restart: false\n" + withHook("norestart", "0"),
       "changed", "", "changed", "\"restart_requested\": true", "GAMES", ""},
      {"active", "      configuration: default\n" + withHook("active", "0"), "ok", "", "ok",
       "\"changed\": false", "DEFAULT", ""},
      {"wrongpassword", games + "      configuration_password: paddle\n", "changed", "", "fatal",
       "the password for GAMES was refused", "DEFAULT", ""},
      {"nopassword", games, "fatal", "GAMES has a password: give it in the password option",
       "fatal", "GAMES has a password: give it in the password option", "DEFAULT", ""},
      {"handedited", games + password, "fatal",
       "tav --activate GAMES would refuse: the root files differ from the active configuration "
       "DEFAULT",
       "fatal", "would refuse: the root files differ", "", ""},
      {"nosuchname", "      configuration: NOSUCH\n", "fatal", "no configuration NOSUCH", "fatal",
       "no configuration NOSUCH", "DEFAULT", ""},
  };
  std::vector<std::pair<std::string, std::string>> hosts;
  for (const HostCase& c : cases) {
    MakeMachine(c.host);
    hosts.push_back({c.host, c.vars});
  }
  WriteHostFile(C("handedited") + "/AUTOEXEC.BAT",
                ReadHostFile(C("handedited") + "/AUTOEXEC.BAT") + "REM changed by hand\r\n");
  const std::string edited = Root("handedited");
  WriteInventory(hosts);
  const std::string playbook = kSource + "/doc/fleet/switch.yml";
  const std::string forks = "-f " + std::to_string(cases.size());

  const auto fresh = Stamps(dir_ + "/fleet");
  const ProgramRun look = Play(playbook, forks + " --check");
  EXPECT_EQ(Stamps(dir_ + "/fleet"), fresh) << "check mode wrote to a drive";
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.host);
    const TaskLine task = HostTask(look.out, c.host);
    EXPECT_EQ(task.state, c.checkState) << look.out;
    EXPECT_NE(task.json.find(Json(c.checkText)), std::string::npos) << task.json;
    EXPECT_FALSE(fs::exists(dir_ + "/" + c.host + ".log")) << "check mode ran the restart";
  }

  std::map<std::string, std::map<std::string, std::string>> before;
  for (const HostCase& c : cases) before[c.host] = Stamps(C(c.host));
  const ProgramRun run = Play(playbook, forks);
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.host);
    const TaskLine task = HostTask(run.out, c.host);
    EXPECT_EQ(task.state, c.state) << run.out;
    EXPECT_NE(task.json.find(Json(c.text)), std::string::npos) << task.json;
    const std::string log = dir_ + "/" + c.host + ".log";
    EXPECT_EQ(fs::exists(log) ? ReadHostFile(log) : "", c.hookLog);
    if (c.root == "GAMES") {
      EXPECT_EQ(Root(c.host), Stored(c.host, "GAMES", "03"));
      EXPECT_EQ(Active(c.host), kGamesDescription);
    } else {
      EXPECT_EQ(Stamps(C(c.host)), before[c.host]) << "nothing is written";
      if (c.root == "DEFAULT") {
        EXPECT_EQ(Root(c.host), Stored(c.host, "DEFAULT", "01"));
      }
    }
  }
  EXPECT_EQ(Root("handedited"), edited);
  for (const ProgramRun* r : {&look, &run}) {
    EXPECT_EQ(r->out.find("joystick"), std::string::npos) << "the password is never logged";
    EXPECT_EQ(r->out.find("paddle"), std::string::npos) << "the password is never logged";
  }
}

}  // namespace
}  // namespace bv::e2e
