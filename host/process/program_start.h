// Starting a host program as a child of the DOS machine: directly with posix_spawn, never
// through a shell and never searched along PATH, with the current environment; the failures
// of a start become the DOS error codes the programs print.
#pragma once

#include <string>
#include <vector>

namespace bv {

// The arguments of a command tail: the words between blanks (" -f  C:\X" gives "-f", "C:\X").
std::vector<std::string> SplitCommandTail(const std::string& tail);

// The argument that hands a program the file `name` of its working directory: the bare name,
// or "./" + name when it begins with "-", which the program would take for an option.
std::string FileArgument(const std::string& name);

// The DOS error code of a failed start for the host's errno: 2 no such file, 5 no
// permission, 8 out of memory, 10 argument list or environment too big, 11 not an
// executable format, 1 (invalid function) for what the host cannot do at all.
int StartErrorCode(int hostError);

// 0 when the host file exists and may be executed, else its DOS error code (2 or 5).
int CheckStartable(const std::string& hostPath);

// Starts the program with the arguments (the program's own path as argument 0) and the
// current environment, in workingDirectory (a host directory; "" keeps this process's own),
// and waits for it to end. Answers 0 when it ran, whatever its exit status, else the DOS error
// code of the failed start. While the child runs, Ctrl-C and Ctrl-\ are the child's alone
// (this process ignores SIGINT and SIGQUIT, as system() does).
int SpawnAndWait(const std::string& hostPath, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory = "");

}  // namespace bv
