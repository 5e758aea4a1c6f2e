// The drive map and DOS path resolution: drive letters to host directories, per-drive current
// directories, and every path component matched case-insensitively against what exists.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/disk/dos_case.h"
#include "host/disk/dos_disk.h"
#include "host/disk/drive_map_check.h"
#include "host/disk/host_path.h"

namespace bv {

namespace {

std::string Upper(const std::string& text) { return DosUpper(text); }

std::vector<std::string> Split(const std::string& text, const std::string& separators) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (separators.find(c) != std::string::npos) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

bool IsHostDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A DOS name ending in a point has no extension: "README." is the file README.
std::string WithoutFinalPoint(const std::string& name) {
  if (name.size() > 1 && name.back() == '.' && name != "..") {
    return name.substr(0, name.size() - 1);
  }
  return name;
}

// What DOS refuses in a name it creates: wildcards, device and path punctuation, controls.
bool CreatableName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (std::string("*?:<>|\"").find(c) != std::string::npos) return false;
  }
  return true;
}

// "NUL" and "NUL.ext" name the null device in every directory.
bool IsNulName(const std::string& name) {
  std::string upper = Upper(WithoutFinalPoint(name));
  return upper == "NUL" || upper.rfind("NUL.", 0) == 0;
}

constexpr size_t kKeptListingNames = 4096;

int64_t ModifiedNanoseconds(const struct stat& st) {
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::string NormalizeHost(const std::string& path) {
  std::vector<std::string> parts;
  for (const std::string& part : Split(path, "/")) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts.empty() ? "" : "/" + Join(parts, '/');
}

bool RealPathOf(const std::string& path, std::string* real) {
  char* resolved = realpath(path.empty() ? "/" : path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  *real = NormalizeHost(resolved);
  free(resolved);
  return true;
}

bool IsHostRootPrefix(const std::string& root, const std::string& path) {
  if (root.empty()) return true;
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// The host entry of a directory that a DOS component names: the exact spelling when it
// exists, else the case-insensitive match first in sorted order. Only directories count
// when wantDirectory is set. "" when none matches. `directoryStat` is the directory's own
// stat when the caller has it (nullptr: looked up here); `matchStat` gets the match's, so
// that resolving a path looks at each component once.
std::string DosDisk::MatchComponent(const std::string& directory, const std::string& component,
                                    bool wantDirectory, const struct stat* directoryStat,
                                    struct stat* matchStat) const {
  auto fits = [&](const std::string& hostName) {
    std::string path = directory == "/" ? "/" + hostName : directory + "/" + hostName;
    struct stat& st = *matchStat;
    if (stat(path.c_str(), &st) != 0) {
      if (wantDirectory || lstat(path.c_str(), &st) != 0) return false;
      return true;  // a link that leads nowhere is still a name DOS sees
    }
    return !wantDirectory || S_ISDIR(st.st_mode);
  };
  // Listings are kept by the directory's identity, so that a directory reached by two paths
  // (/bin and /usr/bin through a link) is listed once, and stand while its modification time
  // does.
  auto identityOf = [](const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  };
  auto standing = [&](const struct stat& st) -> const DirectoryListing* {
    auto kept = listings_.find(identityOf(st));
    if (kept == listings_.end() || kept->second.modified != ModifiedNanoseconds(st)) return nullptr;
    return &kept->second;
  };
  // With the directory's stat at hand and its names kept, a spelling that is not among them is
  // not looked for.
  const DirectoryListing* kept = directoryStat != nullptr && S_ISDIR(directoryStat->st_mode)
                                     ? standing(*directoryStat)
                                     : nullptr;
  if (kept == nullptr ||
      std::find(kept->names.begin(), kept->names.end(), component) != kept->names.end()) {
    if (fits(component)) return component;
  }
  struct stat dirStat;
  if (directoryStat != nullptr) {
    dirStat = *directoryStat;
  } else if (stat(directory.c_str(), &dirStat) != 0) {
    return "";
  }
  if (!S_ISDIR(dirStat.st_mode)) return "";
  const std::string key = Upper(WithoutFinalPoint(component));

  std::vector<std::string> candidates;
  if (kept == nullptr) kept = standing(dirStat);
  if (kept != nullptr) {
    for (const std::string& name : kept->names) {
      if (name.size() == key.size() && Upper(name) == key) candidates.push_back(name);
    }
  } else {
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return "";
    DirectoryListing listing;
    listing.modified = ModifiedNanoseconds(dirStat);
    bool keep = true;
    while (dirent* e = readdir(dir)) {
      const size_t length = std::strlen(e->d_name);
      std::string name;
      if (keep) {
        name = e->d_name;
        if (name != "." && name != "..") listing.names.push_back(name);
        keep = listing.names.size() <= kKeptListingNames;
      }
      // Most names of a large directory differ in length: they are passed over unread.
      if (length != key.size()) continue;
      if (name.empty()) name = e->d_name;
      if (name == "." || name == "..") continue;
      if (Upper(name) == key) candidates.push_back(name);
    }
    closedir(dir);
    if (keep) {
      listings_[identityOf(dirStat)] = std::move(listing);
    } else {
      listings_.erase(identityOf(dirStat));
    }
  }
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& name : candidates) {
    if (fits(name)) return name;
  }
  return "";
}

std::string DosDisk::HostRootPath(const Drive& drive) {
  return drive.hostRoot.empty() ? "/" : drive.hostRoot;
}

std::string DosDisk::HostJoin(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == "/") return "/" + name;
  return directory + "/" + name;
}

std::string DosDisk::HostDirectoryOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return hostPath.substr(0, slash);
}

DosDisk::DosDisk(const std::string& drives, const std::string& hostWorkingDirectory,
                 const std::string& hostTree) {
  for (const std::string& entry : Split(drives, ";")) {
    // An entry of another form was refused before the machine started; a later entry for the
    // same letter takes its place.
    if (!DriveEntryFormProblem(entry, {}).empty()) continue;
    std::string path = entry.substr(2);
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    Drive drive;
    drive.hostRoot = NormalizeHost(path);
    drives_[letter] = std::move(drive);
  }
  OpenImageDrives(drives);
  if (drives_.find('Z') == drives_.end()) {
    Drive tree;
    tree.hostRoot = NormalizeHost(hostTree);
    tree.readOnly = true;
    drives_['Z'] = std::move(tree);
  }
  // Each drive is held open from now on: what it is changes no more, whatever happens to the
  // path it was named by. (An image drive is its volume, opened above.)
  for (auto& [drive, d] : drives_) {
    if (!d.readOnly && d.image == nullptr) DriveRootFd(drive);
  }

  char letter = 'Z';
  std::vector<std::string> rest;
  if (LocateHost(hostWorkingDirectory, &letter, &rest)) {
    current_ = letter;
    drives_[letter].currentDir = Join(rest, '\\');
  } else {
    current_ = 'Z';
  }
}

DosDisk::~DosDisk() {
  for (auto& [drive, d] : drives_) {
    if (d.rootFd >= 0) close(d.rootFd);
  }
  for (const HeldLock& lock : locks_) close(lock.fd);
}

bool DosDisk::LocateHost(const std::string& hostPath, char* letter,
                         std::vector<std::string>* rest) const {
  if (hostPath.empty() || hostPath[0] != '/') return false;
  // A drive mapped through a symbolic link still holds the paths seen through the link's
  // target (the working directory is reported with links resolved), so both forms count.
  std::vector<std::string> forms{NormalizeHost(hostPath)};
  std::string real;
  if (RealPathOf(hostPath, &real) && real != forms[0]) forms.push_back(real);
  bool found = false;
  size_t bestLength = 0;
  std::string bestForm, bestRoot;
  for (const auto& [drive, d] : drives_) {
    // An image drive holds no host path.
    if (d.image != nullptr) continue;
    // The drive's own directory is resolved once, which also tells that it exists: every
    // PATH directory is located in turn.
    if (!d.realRootKnown) {
      if (!DriveExists(drive)) continue;
      d.realRootKnown = RealPathOf(d.hostRoot, &d.realRoot);
      if (!d.realRootKnown) continue;
    }
    std::vector<std::string> roots{d.hostRoot};
    if (d.realRoot != d.hostRoot) roots.push_back(d.realRoot);
    for (const std::string& form : forms) {
      for (const std::string& root : roots) {
        if (!IsHostRootPrefix(root, form)) continue;
        if (found && root.size() <= bestLength) continue;
        found = true;
        bestLength = root.size();
        bestForm = form;
        bestRoot = root;
        *letter = drive;
      }
    }
  }
  if (!found) return false;
  rest->clear();
  for (const std::string& part : Split(bestForm.substr(bestRoot.size()), "/")) {
    if (!part.empty()) rest->push_back(part);
  }
  return true;
}

bool DosDisk::DriveExists(char letter) const {
  auto it = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  if (it == drives_.end()) return false;
  return it->second.image != nullptr || IsHostDirectory(HostRootPath(it->second));
}

char DosDisk::CurrentDrive() const { return current_; }

std::string DosDisk::CurrentDirectory(char drive) const {
  char letter =
      drive == 0 ? current_ : static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  std::string text = std::string(1, letter) + ":\\";
  auto it = drives_.find(letter);
  if (it != drives_.end()) text += Upper(it->second.currentDir);
  return text;
}

int DosDisk::Resolve(const std::string& dosPath, Resolved* out) const {
  *out = Resolved{};
  for (char c : dosPath) {
    if (static_cast<unsigned char>(c) < 0x20) return 3;
  }
  char drive = current_;
  size_t start = 0;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(dosPath[0]))) return 3;
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
    start = 2;
  }
  auto it = drives_.find(drive);
  if (it == drives_.end()) return 3;
  const Drive& d = it->second;
  // A directory drive exists while its host directory does; its stat starts the walk below.
  // An image drive is there while its volume is open.
  struct stat hostStat;
  if (d.image == nullptr &&
      (stat(HostRootPath(d).c_str(), &hostStat) != 0 || !S_ISDIR(hostStat.st_mode))) {
    return 3;
  }
  out->drive = drive;
  out->readOnlyDrive = d.readOnly;

  std::vector<std::string> parts;
  bool absolute = start < dosPath.size() && (dosPath[start] == '\\' || dosPath[start] == '/');
  if (!absolute && !d.currentDir.empty()) parts = Split(d.currentDir, "\\");
  for (const std::string& part : Split(dosPath.substr(start), "\\/")) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // never above the root
      continue;
    }
    parts.push_back(part);
  }
  if (d.image != nullptr) return ResolveOnImage(d, parts, out);

  std::string host = HostRootPath(d);
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    struct stat matchStat;
    std::string match = MatchComponent(host, parts[i], !last, &hostStat, &matchStat);
    if (match.empty()) {
      if (!last) return 3;
      if (IsNulName(parts[i])) {
        out->isNulDevice = true;
        out->exists = true;
        out->hostPath = "/dev/null";
        return 0;
      }
      std::string spelled = WithoutFinalPoint(parts[i]);
      out->creatable = CreatableName(spelled);
      out->hostPath = HostJoin(host, spelled);
      out->components.push_back(spelled);
      return 0;
    }
    host = HostJoin(host, match);
    out->components.push_back(match);
    hostStat = matchStat;
  }
  out->hostPath = host;
  out->exists = true;
  out->isDirectory = S_ISDIR(hostStat.st_mode);
  return 0;
}

int DosDisk::ResolveForChange(const std::string& dosPath, Resolved* out) const {
  if (int error = Resolve(dosPath, out)) return error;
  return out->readOnlyDrive && !out->isNulDevice ? 5 : 0;
}

int DosDisk::ChangeDirectory(const std::string& path) {
  Note(Operation::kChangeDirectory, path);
  if (path.empty()) return 3;
  Resolved r;
  if (Resolve(path, &r) != 0 || !r.exists || !r.isDirectory) return 3;
  drives_[r.drive].currentDir = Join(r.components, '\\');
  if (path.size() >= 2 && path[1] == ':') current_ = r.drive;
  return 0;
}

int DosDisk::SetCurrentDrive(char letter) {
  if (!DriveExists(letter)) return 3;
  current_ = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return 0;
}

bool DosDisk::DirectoryExists(const std::string& path) const {
  Resolved r;
  return !path.empty() && Resolve(path, &r) == 0 && r.exists && r.isDirectory;
}

bool DosDisk::FileExists(const std::string& path) const {
  Resolved r;
  if (path.empty() || Resolve(path, &r) != 0 || !r.exists || r.isDirectory) return false;
  if (r.isNulDevice || r.image != nullptr) return true;
  struct stat st;
  return stat(r.hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DosDisk::FileExistsAsSpelled(const std::string& path) const {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return false;
  const std::string name = WithoutFinalPoint(path.substr(cut + 1));
  Resolved r;
  if (name.empty() || !CreatableName(name) || IsNulName(name)) return false;
  if (Resolve(path.substr(0, cut + 1), &r) != 0 || !r.exists || !r.isDirectory) return false;
  if (r.image != nullptr) return FileExists(path);  // a FAT entry's name has no case
  struct stat st;
  return stat(HostJoin(r.hostPath, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int DosDisk::ToHostPath(const std::string& dosPath, std::string* hostPath) const {
  Resolved r;
  if (int error = Resolve(dosPath, &r)) return error;
  if (r.image != nullptr) return 5;  // inside an image: no host path names it
  *hostPath = r.hostPath;
  return 0;
}

std::string DosDisk::ToDosPath(const std::string& hostPath) const {
  char letter = 0;
  std::vector<std::string> rest;
  if (!LocateHost(hostPath, &letter, &rest)) return "";
  for (const std::string& part : rest) {
    // A name with a backslash or a semicolon would read as two names (or two PATH entries).
    if (part.find_first_of("\\;") != std::string::npos) return "";
  }
  return std::string(1, letter) + ":\\" + Upper(Join(rest, '\\'));
}

}  // namespace bv
