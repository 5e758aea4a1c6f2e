// DOS paths: drive letters and each drive's current directory, "." and ".." (never above a
// drive's root), the null device in every directory, and the translation between DOS paths
// and host paths. What a component names is the drive's to say.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "host/disk/dos_case.h"
#include "host/disk/dos_disk.h"
#include "host/disk/dos_name_rules.h"
#include "host/disk/drive_backend.h"
#include "host/disk/host_path.h"

namespace bv {

bool DosDisk::LocateHost(const std::string& hostPath, char* letter,
                         std::vector<std::string>* rest) const {
  if (hostPath.empty() || hostPath[0] != '/') return false;
  // A drive mapped through a symbolic link still holds the paths seen through the link's
  // target (the working directory is reported with links resolved), so both forms count.
  std::vector<std::string> forms{NormalizeHost(hostPath)};
  std::string real;
  // The links on the way are read once for all the paths located in an epoch (the PATH
  // directories share their parents), where the disk keeps what it looked at.
  if (!context_.keepLooks) realPaths_.Forget();
  if (realPaths_.RealPathOf(hostPath, &real, context_.epoch) && real != forms[0]) {
    forms.push_back(real);
  }
  bool found = false;
  size_t bestLength = 0;
  std::string bestForm, bestRoot;
  for (const auto& [drive, d] : drives_) {
    std::vector<std::string> roots;
    // A drive that holds no host path (an image) is passed over.
    if (d.backend == nullptr || !d.backend->HostRoots(&roots)) continue;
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
  for (const std::string& part : SplitAt(bestForm.substr(bestRoot.size()), "/")) {
    if (!part.empty()) rest->push_back(part);
  }
  return true;
}

bool DosDisk::DriveExists(char letter) const {
  const DriveBackend* backend = BackendOf(letter);
  return backend != nullptr && backend->Present();
}

char DosDisk::CurrentDrive() const { return current_; }

std::string DosDisk::CurrentDirectory(char drive) const {
  char letter =
      drive == 0 ? current_ : static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  std::string text = std::string(1, letter) + ":\\";
  auto it = drives_.find(letter);
  if (it != drives_.end()) text += DosUpper(it->second.currentDir);
  return text;
}

int DosDisk::Resolve(const std::string& dosPath, ResolvedPath* out) const {
  *out = ResolvedPath{};
  for (char c : dosPath) {
    if (static_cast<unsigned char>(c) < 0x20) return kPathNotFound;
  }
  char drive = current_;
  size_t start = 0;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(dosPath[0]))) return kPathNotFound;
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
    start = 2;
  }
  auto it = drives_.find(drive);
  if (it == drives_.end() || it->second.backend == nullptr) return kPathNotFound;
  const Drive& d = it->second;

  std::vector<std::string> parts;
  bool absolute = start < dosPath.size() && (dosPath[start] == '\\' || dosPath[start] == '/');
  if (!absolute && !d.currentDir.empty()) parts = SplitAt(d.currentDir, "\\");
  for (const std::string& part : SplitAt(dosPath.substr(start), "\\/")) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // never above the root
      continue;
    }
    parts.push_back(part);
  }
  out->drive = drive;
  out->readOnlyDrive = d.readOnly;
  if (int error = d.backend->Resolve(parts, out)) return error;
  // NUL names the null device that DOS has in every directory, where nothing else has the
  // name.
  if (!out->exists && IsNulName(parts.back())) {
    out->isNulDevice = true;
    out->exists = true;
    out->creatable = true;
    out->components.pop_back();
  }
  return 0;
}

int DosDisk::ResolveForChange(const std::string& dosPath, ResolvedPath* out) const {
  if (int error = Resolve(dosPath, out)) return error;
  return out->readOnlyDrive && !out->isNulDevice ? kAccessDenied : 0;
}

int DosDisk::ChangeDirectory(const std::string& path) {
  Note(Operation::kChangeDirectory, path);
  if (path.empty()) return kPathNotFound;
  ResolvedPath r;
  if (int error = Resolve(path, &r)) return error;
  if (!r.exists || !r.isDirectory) return kPathNotFound;
  drives_[r.drive].currentDir = JoinWith(r.components, '\\');
  if (path.size() >= 2 && path[1] == ':') current_ = r.drive;
  return 0;
}

int DosDisk::SetCurrentDrive(char letter) {
  if (!DriveExists(letter)) return kPathNotFound;
  current_ = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return 0;
}

int DosDisk::LookUp(const std::string& path, ResolvedPath* r, bool* found) const {
  Note(Operation::kRead, path);
  *found = false;
  if (path.empty()) return 0;
  const int error = Resolve(path, r);
  if (error == kPathNotFound) return 0;
  if (error != 0) return error;
  *found = r->exists;
  return 0;
}

int DosDisk::LookUpFile(const std::string& path, bool* found) const {
  ResolvedPath r;
  const int error = LookUp(path, &r, found);
  *found = *found && !r.isDirectory && (r.isNulDevice || BackendOf(r.drive)->IsFile(r));
  return error;
}

int DosDisk::LookUpDirectory(const std::string& path, bool* found) const {
  ResolvedPath r;
  const int error = LookUp(path, &r, found);
  *found = *found && r.isDirectory;
  return error;
}

bool DosDisk::DirectoryExists(const std::string& path) const {
  ResolvedPath r;
  return !path.empty() && Resolve(path, &r) == 0 && r.exists && r.isDirectory;
}

bool DosDisk::FileExists(const std::string& path) const {
  ResolvedPath r;
  if (path.empty() || Resolve(path, &r) != 0 || !r.exists || r.isDirectory) return false;
  return r.isNulDevice || BackendOf(r.drive)->IsFile(r);
}

bool DosDisk::FileExistsAsSpelled(const std::string& path) const {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return false;
  const std::string name = WithoutFinalPoint(path.substr(cut + 1));
  ResolvedPath r;
  if (name.empty() || !CreatableName(name) || IsNulName(name)) return false;
  if (Resolve(path.substr(0, cut + 1), &r) != 0 || !r.exists || !r.isDirectory) return false;
  return BackendOf(r.drive)->FileExistsAsSpelled(r, name);
}

int DosDisk::ToHostPath(const std::string& dosPath, std::string* hostPath) const {
  ResolvedPath r;
  if (int error = Resolve(dosPath, &r)) return error;
  return BackendOf(r.drive)->HostPath(r, hostPath);
}

std::string DosDisk::ToDosPath(const std::string& hostPath) const {
  char letter = 0;
  std::vector<std::string> rest;
  if (!LocateHost(hostPath, &letter, &rest)) return "";
  for (const std::string& part : rest) {
    // A name with a backslash or a semicolon would read as two names (or two PATH entries).
    if (part.find_first_of("\\;") != std::string::npos) return "";
  }
  return std::string(1, letter) + ":\\" + DosUpper(JoinWith(rest, '\\'));
}

bool DosDisk::OnImageDrive(const std::string& dosPath) const {
  char letter = current_;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
  }
  if (std::find(copiesForPrograms_.begin(), copiesForPrograms_.end(), letter) !=
      copiesForPrograms_.end()) {
    return true;
  }
  const DriveBackend* backend = BackendOf(letter);
  return backend != nullptr && !backend->HostPathsNameFiles();
}

}  // namespace bv
