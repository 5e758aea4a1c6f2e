// A program of the build tree run without a terminal, as a script runs it: standard input
// from /dev/null or a file, standard output and standard error caught, the exit status read.
#pragma once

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

}  // namespace bv::e2e
