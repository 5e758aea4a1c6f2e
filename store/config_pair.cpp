// The stored configuration pair and its header line.
#include "store/config_pair.h"

#include <vector>

#include "host/program_end.h"
#include "store/config_list.h"

namespace bv {

namespace {

bool IsRemarkLine(const std::string& line) { return line.compare(0, 3, "REM") == 0; }

void AppendLine(std::vector<uint8_t>& bytes, const std::string& line) {
  bytes.insert(bytes.end(), line.begin(), line.end());
  bytes.push_back('\r');
  bytes.push_back('\n');
}

// Every rewrite of a text file goes through here: the new contents are complete before the
// file is touched, and the host replaces it in one step.
void ReplaceTextFile(Store& store, const std::string& name, const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) AppendLine(bytes, line);
  Check(store.host.Disk().ReplaceFile(name, bytes));
}

bool NotFound(int dosResult) { return dosResult == kFileNotFound; }

}  // namespace

std::string StoredFileName(const ConfigEntry& entry, FilePart part) {
  return entry.FileName() + "." +
         (part == FilePart::Autoexec ? entry.AutoexecExt() : entry.ConfigExt());
}

std::string HeaderLine(const std::string& description, FilePart part) {
  return "REM " + description + (part == FilePart::Autoexec ? " / AUTOEXEC.BAT" : " / CONFIG.SYS");
}

bool ReheadStoredFile(Store& store, const std::string& name, const std::string& description,
                      FilePart part) {
  std::vector<std::string> old;
  int result = store.host.Disk().ReadTextLines(name, &old);
  std::vector<std::string> lines{HeaderLine(description, part)};
  if (NotFound(result)) {
    ReplaceTextFile(store, name, lines);
    return false;
  }
  Check(result);
  for (const std::string& line : old) {
    if (!line.empty() && !IsRemarkLine(line)) lines.push_back(line);
  }
  ReplaceTextFile(store, name, lines);
  return true;
}

void AppendWithoutRemarks(Store& store, const std::string& source, const std::string& target) {
  DosDisk& disk = store.host.Disk();
  std::vector<std::string> sourceLines;
  Check(disk.ReadTextLines(source, &sourceLines));

  // The target's own bytes stay as they are, up to the character 26 that ends its text; the
  // new lines follow on a line of their own.
  std::vector<uint8_t> bytes;
  int result = disk.ReadFile(target, &bytes);
  if (NotFound(result)) {
    bytes.clear();
  } else {
    Check(result);
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 26) {
      bytes.resize(i);
      break;
    }
  }
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  for (const std::string& line : sourceLines) {
    if (!IsRemarkLine(line)) AppendLine(bytes, line);
  }
  Check(disk.ReplaceFile(target, bytes));
}

bool RepairHeader(Store& store, const std::string& name, const std::string& description,
                  FilePart part) {
  std::vector<std::string> old;
  Check(store.host.Disk().ReadTextLines(name, &old));
  std::string header = HeaderLine(description, part);
  if (!old.empty() && old.front() == header) return false;  // remark lines after it remain
  std::vector<std::string> lines{header};
  for (const std::string& line : old) {
    if (!IsRemarkLine(line)) lines.push_back(line);
  }
  ReplaceTextFile(store, name, lines);
  return true;
}

void RepairHeaders(Store& store, const std::string& fileName) {
  if (FindSlotByFileName(store, fileName) == 0) return;
  const ConfigEntry entry = store.entry;
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    RepairHeader(store, StoredFileName(entry, part), entry.Description(), part);
  }
}

}  // namespace bv
