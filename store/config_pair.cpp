// The stored configuration pair and its header line.
#include "store/config_pair.h"

#include <memory>
#include <vector>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "program/status_numbers.h"
#include "store/config_list.h"
#include "store/dos_name.h"
#include "store/file_found.h"
#include "store/switch_intent.h"

namespace bv {

namespace {

bool IsRemarkLine(std::string_view line) { return line.substr(0, 3) == "REM"; }

// What a re-heading keeps of a file's former lines: no empty line and no remark line (the
// former header included).
bool KeptByRehead(std::string_view line) { return !line.empty() && !IsRemarkLine(line); }
// What a header repair keeps: every line but the remark lines; blank lines stay.
bool KeptByRepair(std::string_view line) { return !IsRemarkLine(line); }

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

// Stages the header repair of a stored file: nothing when its first line already is the header
// (its remark lines after it remain), else the header and the file's former lines less remark
// lines, streamed from the file. A missing file ends with run-time error 2.
void StageRepair(Store& store, const std::string& name, const std::string& description,
                 FilePart part, StagedFile* staged) {
  DosDisk& disk = store.host.Disk();
  const std::string header = HeaderLine(description, part);
  std::string first;
  Check(disk.ReadFirstTextLine(name, &first));
  if (first == header) return;
  Check(disk.StageTextRewrite(name, name, {header}, KeptByRepair, staged));
}

// Stages the re-heading of a stored file, streamed from the file; a file that is not there
// gets the header alone. Answers whether it existed.
bool StageRehead(Store& store, const std::string& name, const std::string& description,
                 FilePart part, StagedFile* staged) {
  DosDisk& disk = store.host.Disk();
  const std::string header = HeaderLine(description, part);
  const int result = disk.StageTextRewrite(name, name, {header}, KeptByRehead, staged);
  if (!NotFound(result)) {
    Check(result);
    return true;
  }
  Check(disk.StageReplace(name, TextFileBytes({header}), nullptr, false, staged));
  return false;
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

std::string RequireStoredFileIn(const DosDisk& disk, const std::string& directory,
                                const ConfigEntry& entry, int slot, FilePart part,
                                std::source_location site) {
  std::string path = StoredFilePathIn(directory, entry, slot, part);
  if (path.empty()) {
    // The name the record gives, as the report shows it; it is never opened.
    RunError(kFileNotFound,
             FailureDetailFor(disk, DosDisk::Operation::kRead,
                              InDirectory(directory, StoredFileName(entry, part)), kFileNotFound),
             site);
  }
  return path;
}

std::string RequireStoredFile(const Store& store, const ConfigEntry& entry, int slot, FilePart part,
                              std::source_location site) {
  return RequireStoredFileIn(store.host.Disk(), store.setup.HomeDirectory(), entry, slot, part,
                             site);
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
  StagedFile staged;
  const bool existed = StageRehead(store, name, description, part, &staged);
  Check(store.host.Disk().Commit({&staged}));
  return existed;
}

PairExisted ReheadStoredPair(Store& store, const std::string& autoexecName,
                             const std::string& configName, const std::string& description) {
  PairExisted existed;
  StagedFile autoexec, config;
  existed.autoexec = StageRehead(store, autoexecName, description, FilePart::Autoexec, &autoexec);
  existed.config = StageRehead(store, configName, description, FilePart::Config, &config);
  Check(store.host.Disk().Commit({&autoexec, &config}));
  return existed;
}

void MoveStoredPair(Store& store, const ConfigEntry& from, const ConfigEntry& to, int slot,
                    const std::function<void()>& record, std::source_location site) {
  DosDisk& disk = store.host.Disk();
  // The moves, decided before any is made: only a file cleanly not there is passed over (one
  // the disk cannot look up is no missing file, and the re-heading after the move would make
  // it afresh).
  PairMoveIntent intent;
  intent.slot = slot;
  intent.toFileName = to.FileName();
  for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
    const std::string source = StoredFilePath(store, from, slot, part);
    if (source.empty() || !FileFound(disk, source, site)) continue;
    intent.moves.emplace_back(source, RequireStoredFile(store, to, slot, part, site));
  }
  // A run ended between the moves or before the slot names the new name leaves the intent
  // record, and the next start puts the files under the names the slot gives.
  if (!intent.moves.empty()) WritePairMoveIntent(store, intent);
  bool recording = false;
  try {
    for (const auto& [source, target] : intent.moves) Check(disk.Rename(source, target), site);
    recording = true;
    record();
  } catch (RuntimeFailure& failure) {
    // What failed is named before the disk is used again; a move back that fails too cannot
    // be reported beyond the failure that is already ending the program. A rename that failed
    // may have been made all the same (its sync failed): each file found under its new name
    // alone goes back, last moved first.
    failure.detail = ReportDetail(failure, disk);
    bool back = true;
    for (size_t k = intent.moves.size(); k-- > 0;) {
      const auto& [source, target] = intent.moves[k];
      bool moved = false, stayed = false;
      if (disk.LookUpFile(target, &moved) != kDosOk || disk.LookUpFile(source, &stayed) != kDosOk) {
        back = false;
        continue;
      }
      if (moved && !stayed) back = disk.Rename(target, source) == kDosOk && back;
    }
    // Where the slot may have been written after all, or a file did not move back, the intent
    // stays for the next start, which reads the slot.
    if (back && !recording && !intent.moves.empty()) (void)disk.Delete(SwitchIntentPath(store));
    throw;
  }
  if (!intent.moves.empty()) DropSwitchIntent(store);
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
  StagedFile staged;
  StageRepair(store, name, description, part, &staged);
  if (!staged.Staged()) return false;
  Check(store.host.Disk().Commit({&staged}));
  return true;
}

void RepairHeaders(Store& store, const std::string& fileName) {
  const int slot = FindSlotByFileName(store, fileName);
  if (slot != 0) RepairSlotHeaders(store, slot);
}

void RepairSlotHeaders(Store& store, int slot) {
  ReadSlot(store, slot);
  const ConfigEntry entry = store.entry;
  StagedFile autoexec, config;
  StageRepair(store, RequireStoredFile(store, entry, slot, FilePart::Autoexec), entry.Description(),
              FilePart::Autoexec, &autoexec);
  StageRepair(store, RequireStoredFile(store, entry, slot, FilePart::Config), entry.Description(),
              FilePart::Config, &config);
  if (autoexec.Staged() || config.Staged()) Check(store.host.Disk().Commit({&autoexec, &config}));
}

}  // namespace bv
