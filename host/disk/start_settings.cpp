#include "host/disk/start_settings.h"

#include <cctype>

namespace bv {

namespace {

// A DOS directory as a PATH entry shows it: capitals, backslashes, no backslash at the end but
// the root's.
std::string DosForm(const std::string& path) {
  std::string form;
  for (char c : path) {
    form += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (form.size() > 3 && form.back() == '\\') form.pop_back();
  return form;
}

// What is wrong with a DOS directory named in a setting; "" when it can be used. The setting
// holds no current directory to be relative to, so the path starts at its drive's root.
std::string DirectoryProblem(const DosDisk& disk, const std::string& path) {
  if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) ||
      static_cast<unsigned char>(path[0]) > 0x7F || path[1] != ':' ||
      (path[2] != '\\' && path[2] != '/')) {
    if (!path.empty() && path[0] == '/') {
      return "this is a host directory: name the DOS directory, its drive letter, a colon and "
             "the path from the drive's root (write C:\\TAV)";
    }
    return "a DOS directory is its drive letter, a colon and the path from the drive's root "
           "(write C:\\TAV)";
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  if (!disk.DriveExists(letter)) {
    return std::string("drive ") + letter + ": is not mapped (BOOTVANE_DRIVES)";
  }
  if (disk.DirectoryExists(path)) return "";
  if (disk.FileExists(path)) return "this is not a directory";
  return "the directory does not exist";
}

}  // namespace

std::string EnterStartDirectory(DosDisk& disk, const std::string& value) {
  if (value.empty()) return "";
  const std::string problem = DirectoryProblem(disk, value);
  if (!problem.empty()) return "BOOTVANE_CWD \"" + value + "\": " + problem;
  if (disk.ChangeDirectory(value) != 0) {
    return "BOOTVANE_CWD \"" + value + "\": the directory cannot be entered";
  }
  return "";
}

std::string StartPathProblem(const DosDisk& disk, const std::string& value,
                             std::vector<std::string>* directories) {
  directories->clear();
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    const std::string entry = value.substr(start, end - start);
    if (!entry.empty()) {
      const std::string problem = DirectoryProblem(disk, entry);
      if (!problem.empty()) {
        directories->clear();
        return "BOOTVANE_PATH entry \"" + entry + "\": " + problem;
      }
      directories->push_back(DosForm(entry));
    }
    start = end + 1;
  }
  return "";
}

}  // namespace bv
