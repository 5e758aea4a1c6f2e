#include "store/switch_intent.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "program/status_numbers.h"
#include "store/file_found.h"

namespace bv {

namespace {

constexpr const char* kIntentHeader = "TAV SWITCH 1";
constexpr const char* kIntentTrailer = "END";
constexpr const char* kMoveHeader = "TAV MOVE 1";

// A field on a line of its own: a description read from a damaged record may hold a line end.
std::string Escaped(const std::string& field) {
  std::string out;
  for (char c : field) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || c == '%') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", b);
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescaped(const std::string& line, std::string* field) {
  field->clear();
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      *field += line[i];
      continue;
    }
    if (i + 2 >= line.size()) return false;
    unsigned value = 0;
    if (std::sscanf(line.substr(i + 1, 2).c_str(), "%2X", &value) != 1) return false;
    *field += static_cast<char>(value);
    i += 2;
  }
  return true;
}

std::string StateText(const RootFileState& s) {
  if (!s.present) return "-";
  const DosStamp& t = s.stamp;
  std::ostringstream out;
  out << s.size << ' ' << t.year << ' ' << t.month << ' ' << t.day << ' ' << t.hour << ' '
      << t.minute << ' ' << t.second;
  return out.str();
}

bool ParseState(const std::string& line, RootFileState* s) {
  *s = RootFileState{};
  if (line == "-") return true;
  std::istringstream in(line);
  DosStamp& t = s->stamp;
  if (!(in >> s->size >> t.year >> t.month >> t.day >> t.hour >> t.minute >> t.second)) {
    return false;
  }
  s->present = true;
  return true;
}

// True when the root file is a copy of the stored file ("": the part is not switched).
bool HoldsStored(Store& store, const RootFileState& root, const std::string& stored) {
  if (stored.empty()) return true;
  return root.present && SameRootFile(root, LookAtRootFile(store, stored));
}

// On a disk image an interrupted switch can have left clusters taken that no file uses: the
// new copies where the root kept its former files, the former files where the root took the
// new ones (either, where the switch was made again). Only chains of exactly those lengths
// go; any other lost cluster stays for CHKDSK or fsck.fat.
void FreeWhatTheSwitchLeft(Store& store, const SwitchIntent& intent, IntentOutcome done) {
  std::vector<uint64_t> lengths;
  if (done != IntentOutcome::kFinished) {
    for (const std::string& stored : {intent.storedAutoexec, intent.storedConfig}) {
      if (!stored.empty()) lengths.push_back(LookAtRootFile(store, stored).size);
    }
  }
  if (done != IntentOutcome::kUndone) {
    for (const RootFileState* root : {&intent.rootAutoexec, &intent.rootConfig}) {
      if (root->present) lengths.push_back(root->size);
    }
  }
  Check(store.host.Disk().FreeLostChains(intent.bootDrive[0], lengths));
}

// The files of an interrupted move go to the names the slot gives now: forward when the list
// file names the new name, back otherwise. A move whose file is already where it goes, or
// that has neither name (a file missing before), is left.
void FinishPairMove(Store& store, const PairMoveIntent& move) {
  DosDisk& disk = store.host.Disk();
  ReadSlot(store, move.slot);
  const bool forward = store.entry.FileName() == move.toFileName;
  for (const auto& [from, to] : move.moves) {
    const std::string& away = forward ? from : to;
    const std::string& into = forward ? to : from;
    if (FileFound(disk, away) && !FileFound(disk, into)) Check(disk.Rename(away, into));
  }
}

void SetActiveFields(Store& store, const SwitchIntent& intent) {
  store.setup.SetActiveDescription(intent.to.description);
  if (!intent.storedAutoexec.empty()) store.setup.SetActiveAutoexecExt(intent.to.autoexecExt);
  if (!intent.storedConfig.empty()) store.setup.SetActiveConfigExt(intent.to.configExt);
  WriteSetupRecord(store);
}

// The directory of a DOS path with its separator ("C:\TAV\", "C:", ""): what a file name is
// put after to lie beside it.
std::string DirectoryPart(const std::string& path) {
  const size_t end = path.find_last_of("\\:");
  return end == std::string::npos ? "" : path.substr(0, end + 1);
}

}  // namespace

bool SameRootFile(const RootFileState& now, const RootFileState& then) {
  if (now.present != then.present) return false;
  return !now.present || (now.size == then.size && now.stamp.SameDosStamp(then.stamp));
}

std::string SwitchIntentPath(const Store& store) {
  return DirectoryPart(store.setupFileName) + "TAV.SWI";
}

int ReadRootFileState(const DosDisk& disk, const std::string& path, RootFileState* state) {
  *state = RootFileState{};
  FindEntry entry;
  const int result = disk.GetFileEntry(path, &entry);
  if (result == kFileNotFound) return kDosOk;
  if (result != kDosOk) return result;
  *state = {true, entry.size, entry.stamp};
  return kDosOk;
}

RootFileState LookAtRootFile(Store& store, const std::string& path) {
  RootFileState state;
  Check(ReadRootFileState(store.host.Disk(), path, &state));
  return state;
}

std::string SwitchIntentText(const SwitchIntent& intent) {
  const std::vector<std::string> lines = {kIntentHeader,
                                          Escaped(intent.bootDrive),
                                          Escaped(intent.from.description),
                                          Escaped(intent.from.autoexecExt),
                                          Escaped(intent.from.configExt),
                                          Escaped(intent.to.description),
                                          Escaped(intent.to.autoexecExt),
                                          Escaped(intent.to.configExt),
                                          Escaped(intent.storedAutoexec),
                                          Escaped(intent.storedConfig),
                                          StateText(intent.rootAutoexec),
                                          StateText(intent.rootConfig),
                                          intent.forwardOnly ? "FORWARD" : "BOTH",
                                          kIntentTrailer};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool ParseSwitchIntent(const std::vector<std::string>& lines, SwitchIntent* intent) {
  if (lines.size() != 14 || lines.front() != kIntentHeader || lines.back() != kIntentTrailer) {
    return false;
  }
  if (lines[12] != "FORWARD" && lines[12] != "BOTH") return false;
  intent->forwardOnly = lines[12] == "FORWARD";
  std::string* fields[] = {
      &intent->bootDrive,      &intent->from.description, &intent->from.autoexecExt,
      &intent->from.configExt, &intent->to.description,   &intent->to.autoexecExt,
      &intent->to.configExt,   &intent->storedAutoexec,   &intent->storedConfig};
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (!Unescaped(lines[1 + i], fields[i])) return false;
  }
  return !intent->bootDrive.empty() && ParseState(lines[10], &intent->rootAutoexec) &&
         ParseState(lines[11], &intent->rootConfig);
}

namespace {

void WriteIntentText(Store& store, const std::string& text) {
  DosDisk& disk = store.host.Disk();
  const std::string path = SwitchIntentPath(store);
  // The record is made empty first, which takes no clusters: on an image, a run ended while
  // its text is written leaves the empty record beside the clusters it took, and the next
  // start gives them back (FinishInterruptedSwitch). ReplaceFile syncs the file and its
  // directory before it answers.
  Check(disk.ReplaceFile(path, {}));
  try {
    Check(disk.ReplaceFile(path, std::vector<uint8_t>(text.begin(), text.end())));
  } catch (RuntimeFailure& failure) {
    // Nothing has been switched: the empty record goes again (should that fail too, the next
    // start drops it), and the report names the write that failed.
    failure.detail = ReportDetail(failure, disk);
    (void)disk.Delete(path);
    throw;
  }
}

}  // namespace

std::string PairMoveIntentText(const PairMoveIntent& intent) {
  std::string text = std::string(kMoveHeader) + "\r\n" + std::to_string(intent.slot) + "\r\n" +
                     Escaped(intent.toFileName) + "\r\n";
  for (const auto& [from, to] : intent.moves) text += Escaped(from) + "\r\n" + Escaped(to) + "\r\n";
  return text + kIntentTrailer + "\r\n";
}

bool ParsePairMoveIntent(const std::vector<std::string>& lines, PairMoveIntent* intent) {
  *intent = PairMoveIntent{};
  if (lines.size() < 4 || lines.size() % 2 != 0 || lines.front() != kMoveHeader ||
      lines.back() != kIntentTrailer) {
    return false;
  }
  if (lines[1].empty() || lines[1].size() > 2 ||
      lines[1].find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  intent->slot = std::stoi(lines[1]);
  if (intent->slot < 1 || intent->slot > kSlotCount) return false;
  if (!Unescaped(lines[2], &intent->toFileName)) return false;
  for (size_t i = 3; i + 1 < lines.size(); i += 2) {
    std::string from, to;
    if (!Unescaped(lines[i], &from) || !Unescaped(lines[i + 1], &to)) return false;
    intent->moves.emplace_back(from, to);
  }
  return true;
}

void WritePairMoveIntent(Store& store, const PairMoveIntent& intent) {
  WriteIntentText(store, PairMoveIntentText(intent));
}

void WriteSwitchIntent(Store& store, const SwitchIntent& intent) {
  WriteIntentText(store, SwitchIntentText(intent));
}

void DropSwitchIntent(Store& store) {
  // Emptied before it goes, as it was made: a run ended between the removal of its entry and
  // the freeing of its chain would leave that chain lost with no record to tell of it.
  DosDisk& disk = store.host.Disk();
  const std::string path = SwitchIntentPath(store);
  Check(disk.ReplaceFile(path, {}));
  Check(disk.Delete(path));
}

// The clusters of an intent record's text: one, but for a record of very long names.
constexpr uint64_t kLongestIntentBytes = 512;

// What the root holds now decides: the record is written to name the new pair, the intent
// dropped, or the stored pair copied again; then what the switch left taken is given back.
IntentOutcome SettleSwitch(Store& store, const SwitchIntent& intent) {
  ReadSetupRecord(store);
  const RootFileState rootA = LookAtRootFile(store, intent.bootDrive + "AUTOEXEC.BAT");
  const RootFileState rootC = LookAtRootFile(store, intent.bootDrive + "CONFIG.SYS");
  IntentOutcome done;
  if (HoldsStored(store, rootA, intent.storedAutoexec) &&
      HoldsStored(store, rootC, intent.storedConfig)) {
    done = IntentOutcome::kFinished;
    SetActiveFields(store, intent);
  } else if (!intent.forwardOnly && SameRootFile(rootA, intent.rootAutoexec) &&
             SameRootFile(rootC, intent.rootConfig)) {
    // No root file was replaced, so the record was not written either.
    done = IntentOutcome::kUndone;
  } else {
    // One file of each, or a root that can only go forward: the switch is made again from the
    // stored pair, which the interrupted run left as it was, so the root ends with the pair it
    // was asked for.
    done = IntentOutcome::kRedone;
    CopyPairToRootOf(store, intent.bootDrive, intent.storedAutoexec, intent.storedConfig);
    SetActiveFields(store, intent);
  }
  FreeWhatTheSwitchLeft(store, intent, done);
  return done;
}

bool FinishInterruptedSwitch(Store& store, IntentOutcome* outcome) {
  DosDisk& disk = store.host.Disk();
  const std::string path = SwitchIntentPath(store);
  // Every start asks this once: the record's absence (or its directory's: a destination INSTALL
  // is to make) is the one look of the usual start.
  bool there = false;
  Check(disk.LookUpFile(path, &there));
  if (!there) return false;
  std::vector<std::string> lines;
  Check(disk.ReadTextLines(path, &lines));
  // Only an installed home is settled; a record anywhere else is left as it is.
  FindEntry setupFile;
  if (disk.GetFileEntry(store.setupFileName, &setupFile) != kDosOk) return false;
  // A program that holds the home is in the middle of its own switch: it ends it itself.
  LockHolder holder;
  const int locked = disk.LockForRun(
      DirectoryPart(path).empty() ? disk.CurrentDirectory() : DirectoryPart(path), &holder);
  if (locked == kBusyStatus) return false;
  Check(locked);

  const bool move = !lines.empty() && lines.front() == kMoveHeader;
  PairMoveIntent moveIntent;
  SwitchIntent switchIntent;
  if (move ? !ParsePairMoveIntent(lines, &moveIntent) : !ParseSwitchIntent(lines, &switchIntent)) {
    // Nothing can be finished from it; the root check of the next start tells what the root
    // holds. An empty one is a run ended while it wrote the record's text, before anything
    // else: the one chain that text took is given back.
    if (lines.empty()) {
      const std::string home = disk.CurrentDirectory();
      const char drive = path.size() > 1 && path[1] == ':' ? path[0] : home[0];
      Check(disk.FreeLostChains(drive, {kLongestIntentBytes}));
    }
    DropSwitchIntent(store);
    return false;
  }
  const bool opened = !store.isOpen;
  if (opened) OpenStore(store);
  IntentOutcome done = IntentOutcome::kMoved;
  if (move) {
    FinishPairMove(store, moveIntent);
  } else {
    done = SettleSwitch(store, switchIntent);
  }
  DropSwitchIntent(store);
  if (opened) CloseStore(store);
  if (outcome != nullptr) *outcome = done;
  return true;
}

}  // namespace bv
