#include "startup/offered_editor.h"

#include "host/disk/dos_case.h"
#include "host/disk/dos_name_rules.h"
#include "store/setup_record.h"

namespace bv {

namespace {

// The value of NAME in the environment block, "" when it is not there.
std::string Variable(const std::vector<std::string>& environment, const std::string& name) {
  const std::string prefix = name + "=";
  for (const std::string& text : environment) {
    if (text.rfind(prefix, 0) == 0) return text.substr(prefix.size());
  }
  return "";
}

// The program of an editor command ("nano -w" starts nano).
std::string FirstWord(const std::string& command) {
  const size_t start = command.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  const size_t end = command.find_first_of(" \t", start);
  return command.substr(start, end == std::string::npos ? end : end - start);
}

// Only an offer: a path the disk cannot look up offers nothing, and nothing else is decided
// from it (the setup screen checks the field itself).
bool Offerable(const DosDisk& disk, const std::string& path) {
  if (path.empty() || path.size() > setup_capacity::kEditorPath) return false;
  bool found = false;
  return disk.LookUpFile(path, &found) == 0 && found;
}

std::string FoundAlongPath(const DosDisk& disk, const std::string& program,
                           const std::string& path) {
  // A bare name only: no drive, no directory, nothing DOS refuses in a name.
  if (!CreatableName(program) || program.find('\\') != std::string::npos) return "";
  size_t start = 0;
  for (;;) {
    const size_t semicolon = path.find(';', start);
    std::string directory =
        path.substr(start, semicolon == std::string::npos ? semicolon : semicolon - start);
    if (!directory.empty()) {
      if (directory.back() != '\\') directory += '\\';
      const std::string candidate = DosUpper(directory + program);
      if (Offerable(disk, candidate)) return candidate;
    }
    if (semicolon == std::string::npos) return "";
    start = semicolon + 1;
  }
}

}  // namespace

std::string EditorFromEnvironment(const DosDisk& disk,
                                  const std::vector<std::string>& environment) {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const std::string program = FirstWord(Variable(environment, name));
    if (program.empty()) continue;
    std::string found;
    if (program.find('/') != std::string::npos) {
      if (program[0] == '/') {
        const std::string dos = DosUpper(disk.ToDosPath(program));
        if (Offerable(disk, dos)) found = dos;
      }
    } else {
      found = FoundAlongPath(disk, program, Variable(environment, "PATH"));
    }
    if (!found.empty()) return found;
  }
  return "";
}

void OfferEditorFromEnvironment(Tav& tav) {
  SetupRecord& setup = tav.store.setup;
  const DosDisk& disk = tav.host.Disk();
  bool found = false;
  // An editor the disk cannot look up is left for the setup screen to judge.
  if (!setup.EditorPath().empty() && (disk.LookUpFile(setup.EditorPath(), &found) != 0 || found)) {
    return;
  }
  const std::string editor = EditorFromEnvironment(disk, tav.host.EnvironmentBlock());
  if (!editor.empty()) setup.SetEditorPath(editor);
}

}  // namespace bv
