#include "host/process/start_directory.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <vector>

#include "host/disk/host_listing.h"

namespace bv {

namespace {

constexpr char kSetupFile[] = "TAV.CFG";
constexpr char kInstalledDirectory[] = "\\TAV";
constexpr char kSetProgram[] = "TAV.EX_";
// Where the set lies relative to the program's directory: beside it in the build tree, and
// under the prefix's lib/bootvane once installed (made by the build from the install
// directories): the set holds programs, which have no place in share/.
#ifndef BOOTVANE_DIST_FROM_BIN
#define BOOTVANE_DIST_FROM_BIN "../lib/bootvane/dist"
#endif
const char* const kSetPlaces[] = {"dist", BOOTVANE_DIST_FROM_BIN};

// A setup file the directory search would find: an ordinary file, not hidden, not system. An
// empty directory is the current one.
bool HoldsSetupFile(const DosDisk& disk, const std::string& directory) {
  std::string path = directory;
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += kSetupFile;
  uint8_t attributes = 0;
  if (disk.GetAttributes(path, &attributes) != 0) return false;
  return (attributes & (attr::kDirectory | attr::kHidden | attr::kSystem)) == 0;
}

// A distribution set: a directory with a file named TAV.EX_ in any case, as the DOS machine
// finds names.
bool HoldsSet(const std::string& hostDirectory) {
  bool found = false;
  ForEachHostName(AT_FDCWD, hostDirectory.c_str(), [&found](const char* name, size_t) {
    found = found || strcasecmp(name, kSetProgram) == 0;
  });
  return found;
}

}  // namespace

bool StartInTavInstallation(DosDisk& disk) {
  // The current directory by its bare name, as the drive spells it: its DOS form in capitals
  // would be looked up again, listing each of its parents on a host where names are in
  // small letters (the start directory is often in /tmp or a home of many names).
  if (HoldsSetupFile(disk, "")) return false;
  for (char letter = 'A'; letter < 'Z'; ++letter) {
    if (!disk.DriveExists(letter)) continue;
    const std::string home = std::string(1, letter) + ":" + kInstalledDirectory;
    if (!HoldsSetupFile(disk, home)) continue;
    return disk.ChangeDirectory(home) == 0;
  }
  return false;
}

std::string InstallSourceDirectory(const std::string& workingDirectory,
                                   const std::string& program) {
  if (HoldsSet(workingDirectory)) return workingDirectory;
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return workingDirectory;
  const std::string programDirectory = program.substr(0, slash);
  for (const char* place : kSetPlaces) {
    const std::string candidate = programDirectory + "/" + place;
    if (!HoldsSet(candidate)) continue;
    char resolved[PATH_MAX];
    if (realpath(candidate.c_str(), resolved) == nullptr) continue;
    return resolved;
  }
  return workingDirectory;
}

std::string RunningProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace bv
