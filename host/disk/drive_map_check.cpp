/*
 * Checks a drive map in two layers: the form of an entry from its text alone, then what it names
 * on the host. DriveMapProblem splits the setting at ";" and hands each entry that is not empty to
 * EntryProblem, which goes to the host only after DriveEntryFormProblem has passed the entry. A
 * problem travels up as a sentence, "" meaning none, and the first one ends the walk.
 */
#include "host/disk/drive_map_check.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <cctype>
#include <set>

#include "host/disk/fat/image_drive.h"
#include "host/disk/fat/image_location.h"
#include "host/disk/fat/volume_by_name.h"

namespace bv {

std::string DriveEntryFormProblem(const std::string& entry, const std::set<char>& mapped) {
  const size_t equals = entry.find('=');
  if (equals == std::string::npos) {
    if (entry.size() >= 2 && entry[1] == ':') {
      return "a drive letter is followed by =, not by a colon (write " + entry.substr(0, 1) + "=" +
             entry.substr(2) + ")";
    }
    return "there is no = between the drive letter and the directory (write C=/home/ann/dos/c)";
  }
  if (equals != 1 || !std::isalpha(static_cast<unsigned char>(entry[0])) ||
      static_cast<unsigned char>(entry[0]) > 0x7F) {
    return "a drive is one letter, A to Z, before the =";
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
  // With an empty `mapped` this never fires: DosDisk's constructor passes {} and lets a later
  // entry replace an earlier one.
  if (mapped.count(letter) != 0) return std::string("drive ") + letter + ": is mapped twice";
  const std::string path = entry.substr(2);
  if (path.empty()) return "there is no directory after the =";
  if (path[0] == '~') {
    return "~ is not expanded here: write the home directory out in full (start with /)";
  }
  // Must come before the test for "/", which such a name would fail.
  if (IsVolumeName(path)) return "";  // UUID= or LABEL=: a volume on a block device
  // A relative directory would move with the working directory.
  if (path[0] != '/') return "the directory must be an absolute path (start with /)";
  return "";
}

namespace {

// What is wrong with one entry; "" when it can be used. `mapped` holds the letters of the
// entries before it.
std::string EntryProblem(const std::string& entry, const std::set<char>& mapped) {
  // Once the form has passed, the entry is a letter, "=" and a value, so substr(2) below is the
  // whole value.
  std::string problem = DriveEntryFormProblem(entry, mapped);
  if (!problem.empty()) return problem;
  const std::string path = entry.substr(2);
  std::string image;
  int partition = 0;
  if (ImageOfDriveValue(path, &image, &partition)) return ImageDriveProblem(path);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return "the directory does not exist";
    return std::string("the directory cannot be reached (") + strerror(errno) + ")";
  }
  if (!S_ISDIR(st.st_mode)) return "this is not a directory";
  return "";
}

}  // namespace

std::string DriveMapProblem(const std::string& drives) {
  std::set<char> mapped;
  size_t start = 0;
  // "<=" lets an empty last entry through: for "C=/a;" start becomes 5, the size, then 6, which
  // ends the loop.
  while (start <= drives.size()) {
    size_t end = drives.find(';', start);
    if (end == std::string::npos) end = drives.size();
    const std::string entry = drives.substr(start, end - start);
    if (!entry.empty()) {
      const std::string problem = EntryProblem(entry, mapped);
      if (!problem.empty()) return "BOOTVANE_DRIVES entry \"" + entry + "\": " + problem;
      // Inserted only after the check, or an entry would clash with itself; as a capital, so that
      // "c=/a;C=/b" is refused at its second entry.
      mapped.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0]))));
    }
    start = end + 1;
  }
  return "";
}

}  // namespace bv
