// The stored configuration pair and its header line.
#include "store/config_pair.h"

#include <vector>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "store/config_list.h"
#include "store/dos_name.h"

namespace bv {

namespace {

bool IsRemarkLine(const std::string& line) { return line.compare(0, 3, "REM") == 0; }

void AppendLine(std::vector<uint8_t>& bytes, const std::string& line) {
  bytes.insert(bytes.end(), line.begin(), line.end());
  bytes.push_back('\r');
  bytes.push_back('\n');
}

bool NotFound(int dosResult) { return dosResult == kFileNotFound; }

}  // namespace

std::vector<uint8_t> ReheadedBytes(Store& store, const std::string& name,
                                   const std::string& description, FilePart part, bool* existed) {
  std::vector<std::string> old;
  int result = store.host.Disk().ReadTextLines(name, &old);
  std::vector<uint8_t> bytes;
  AppendLine(bytes, HeaderLine(description, part));
  *existed = !NotFound(result);
  if (!*existed) return bytes;
  Check(result);
  for (const std::string& line : old) {
    if (!line.empty() && !IsRemarkLine(line)) AppendLine(bytes, line);
  }
  return bytes;
}

namespace {

// The target's present bytes; a missing target is taken as empty.
std::vector<uint8_t> PresentBytes(Store& store, const std::string& target) {
  std::vector<uint8_t> bytes;
  int result = store.host.Disk().ReadFile(target, &bytes);
  if (NotFound(result)) return {};
  Check(result);
  return bytes;
}

// What RepairHeader writes: the header and the file's former lines less remark lines; false
// when the first line already is the header (nothing to write).
bool RepairedBytes(Store& store, const std::string& name, const std::string& description,
                   FilePart part, std::vector<uint8_t>* bytes) {
  std::vector<std::string> old;
  Check(store.host.Disk().ReadTextLines(name, &old));
  const std::string header = HeaderLine(description, part);
  if (!old.empty() && old.front() == header) return false;  // remark lines after it remain
  bytes->clear();
  AppendLine(*bytes, header);
  for (const std::string& line : old) {
    if (!IsRemarkLine(line)) AppendLine(*bytes, line);
  }
  return true;
}

}  // namespace

bool NamesStoredFile(const ConfigEntry& entry, int slot, FilePart part) {
  if (slot < 1 || slot > kSlotCount || !IsDosBaseName(entry.FileName())) return false;
  const SlotExtensionPair own = SlotExtensions(slot);
  return part == FilePart::Autoexec ? entry.AutoexecExt() == own.autoexecExt
                                    : entry.ConfigExt() == own.configExt;
}

std::string StoredFilePathIn(const std::string& directory, const ConfigEntry& entry, int slot,
                             FilePart part) {
  if (!NamesStoredFile(entry, slot, part)) return "";
  return InDirectory(directory, StoredFileName(entry, part));
}

std::string StoredFilePath(const Store& store, const ConfigEntry& entry, int slot, FilePart part) {
  return StoredFilePathIn(store.setup.HomeDirectory(), entry, slot, part);
}

std::string RequireStoredFileIn(const std::string& directory, const ConfigEntry& entry, int slot,
                                FilePart part, std::source_location site) {
  std::string path = StoredFilePathIn(directory, entry, slot, part);
  if (path.empty()) RunError(kFileNotFound, site);
  return path;
}

std::string RequireStoredFile(const Store& store, const ConfigEntry& entry, int slot, FilePart part,
                              std::source_location site) {
  return RequireStoredFileIn(store.setup.HomeDirectory(), entry, slot, part, site);
}

std::string StoredFileName(const ConfigEntry& entry, FilePart part) {
  return entry.FileName() + "." +
         (part == FilePart::Autoexec ? entry.AutoexecExt() : entry.ConfigExt());
}

std::string HeaderLine(const std::string& description, FilePart part) {
  return "REM " + description + (part == FilePart::Autoexec ? " / AUTOEXEC.BAT" : " / CONFIG.SYS");
}

std::vector<uint8_t> TextFileBytes(const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) AppendLine(bytes, line);
  return bytes;
}

bool ReheadStoredFile(Store& store, const std::string& name, const std::string& description,
                      FilePart part) {
  bool existed = false;
  std::vector<uint8_t> bytes = ReheadedBytes(store, name, description, part, &existed);
  Check(store.host.Disk().ReplaceFile(name, bytes));
  return existed;
}

PairExisted ReheadStoredPair(Store& store, const std::string& autoexecName,
                             const std::string& configName, const std::string& description) {
  PairExisted existed;
  std::vector<uint8_t> autoexec =
      ReheadedBytes(store, autoexecName, description, FilePart::Autoexec, &existed.autoexec);
  std::vector<uint8_t> config =
      ReheadedBytes(store, configName, description, FilePart::Config, &existed.config);
  ReplaceFilesTogether(store,
                       {{autoexecName, std::move(autoexec)}, {configName, std::move(config)}});
  return existed;
}

void MoveStoredPair(Store& store, const ConfigEntry& from, const ConfigEntry& to, int slot,
                    const std::function<void()>& record, std::source_location site) {
  DosDisk& disk = store.host.Disk();
  struct Move {
    std::string from, to;
  };
  std::vector<Move> moved;
  try {
    for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
      const std::string source = StoredFilePath(store, from, slot, part);
      if (source.empty() || !disk.FileExists(source)) continue;
      const std::string target = RequireStoredFile(store, to, slot, part, site);
      Check(disk.Rename(source, target), site);
      moved.push_back({source, target});
    }
    record();
  } catch (RuntimeFailure& failure) {
    // What failed is named before the disk is used again; a move back that fails too cannot
    // be reported beyond the failure that is already ending the program.
    failure.detail = ReportDetail(failure, disk);
    for (auto m = moved.rbegin(); m != moved.rend(); ++m) (void)disk.Rename(m->to, m->from);
    throw;
  }
}

std::vector<uint8_t> WithLinesAppended(Store& store, const std::string& source,
                                       std::vector<uint8_t> bytes) {
  std::vector<std::string> sourceLines;
  Check(store.host.Disk().ReadTextLines(source, &sourceLines));
  // The target's own bytes stay as they are, up to the character 26 that ends its text; the
  // new lines follow on a line of their own.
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
  return bytes;
}

void AppendWithoutRemarks(Store& store, const std::string& source, const std::string& target) {
  std::vector<uint8_t> bytes = WithLinesAppended(store, source, PresentBytes(store, target));
  Check(store.host.Disk().ReplaceFile(target, bytes));
}

void AppendPairWithoutRemarks(Store& store, const std::string& autoexecSource,
                              const std::string& autoexecTarget, const std::string& configSource,
                              const std::string& configTarget) {
  std::vector<uint8_t> autoexec =
      WithLinesAppended(store, autoexecSource, PresentBytes(store, autoexecTarget));
  std::vector<uint8_t> config =
      WithLinesAppended(store, configSource, PresentBytes(store, configTarget));
  ReplaceFilesTogether(store,
                       {{autoexecTarget, std::move(autoexec)}, {configTarget, std::move(config)}});
}

bool RepairHeader(Store& store, const std::string& name, const std::string& description,
                  FilePart part) {
  std::vector<uint8_t> bytes;
  if (!RepairedBytes(store, name, description, part, &bytes)) return false;
  Check(store.host.Disk().ReplaceFile(name, bytes));
  return true;
}

void RepairHeaders(Store& store, const std::string& fileName) {
  const int slot = FindSlotByFileName(store, fileName);
  if (slot != 0) RepairSlotHeaders(store, slot);
}

void RepairSlotHeaders(Store& store, int slot) {
  ReadSlot(store, slot);
  const ConfigEntry entry = store.entry;
  std::vector<FileContents> repaired;
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const std::string name = RequireStoredFile(store, entry, slot, part);
    std::vector<uint8_t> bytes;
    if (RepairedBytes(store, name, entry.Description(), part, &bytes)) {
      repaired.push_back({name, std::move(bytes)});
    }
  }
  if (!repaired.empty()) ReplaceFilesTogether(store, repaired);
}

}  // namespace bv
