// A program of the build tree run without a terminal, as a script runs it: standard input
// from /dev/null or a file, standard output and standard error caught, the exit status read.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/host_files.h"
#include "tests/tmux_session.h"

namespace bv::e2e {

struct ProgramRun {
  int status = -1;  // the exit status; 128 + N for a signal N
  std::string out, err;
};

// Runs `command` (a shell command line) in `directory` with the variables set on top of the
// test's own environment; standard input holds `input` when it is given.
inline ProgramRun RunWithoutTerminal(
    const std::string& command, const std::string& directory,
    const std::vector<std::pair<std::string, std::string>>& environment = {},
    const std::optional<std::string>& input = std::nullopt) {
  const std::string scratch = MakeTempDirectory("bv-run");
  std::string stdinPath = "/dev/null";
  if (input) {
    stdinPath = scratch + "/in";
    WriteHostFile(stdinPath, *input);
  }
  std::string line = "cd " + ShellQuote(directory) + " && ";
  for (const auto& [name, value] : environment) line += name + "=" + ShellQuote(value) + " ";
  line += command + " <" + ShellQuote(stdinPath) + " >" + ShellQuote(scratch + "/out") + " 2>" +
          ShellQuote(scratch + "/err");
  ProgramRun run;
  const int raw = std::system(line.c_str());
  if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  run.out = ReadHostFile(scratch + "/out");
  run.err = ReadHostFile(scratch + "/err");
  RemoveTree(scratch);
  return run;
}

// Makes the README's demo machine in `machine` (drive C: is machine/c, TAV installed in
// C:\TAV with DEFAULT active, WORK and GAMES) from the build's distribution set.
inline ProgramRun MakeDemoMachine(const std::string& machine, const std::string& directory) {
  return RunWithoutTerminal(ShellQuote(BuildPath("make-demo-machine")) + " " + ShellQuote(machine) +
                                " " + ShellQuote(BuildPath("dist")),
                            directory);
}

// Starts a program of the build tree (`program` relative to it) in `directory` without a
// terminal and without a shell: the environment is exactly `environment`, standard input
// reads the host file `input`, standard output and standard error go to the host files `out`
// and `err`. Answers its pid (-1 when it could not start); the caller waits for it.
inline pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::string& directory,
                          const std::string& input = "/dev/null",
                          const std::string& out = "/dev/null",
                          const std::string& err = "/dev/null") {
  const std::string path = BuildPath(program);
  std::vector<std::string> args{path};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = -1;
  const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -1;
}

}  // namespace bv::e2e
