/*
 * Takes a snapshot of the used slots, closes the store and then prints the snapshot as plain
 * columns or as JSON. ListConfigurations reads slot after slot through the store's one entry
 * buffer, copies each used entry into a Listed and calls Facts for both stored files. WritePlain
 * and WriteJson work from that vector alone, so both forms show the same facts. A disk error in
 * Facts ends the command before the first line of the list is out.
 */
#include "linux_commands/list_command.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/process/program_end.h"
#include "linux_commands/command_support.h"
#include "linux_commands/json_text.h"
#include "program/status_numbers.h"
#include "store/file_found.h"
#include "store/store.h"

namespace bv {

namespace {

// A stored file as the disk has it: missing when it cannot be read (or when the record names
// no file it may follow).
struct StoredFileFacts {
  std::string name;  // WORK.A02
  std::string path;  // C:\TAV\WORK.A02; "" when the record names no stored file
  // Guards size, date, time and stamp: both writers test it before they show them.
  bool present = false;
  uint32_t size = 0;
  std::string date, time;
  std::string stamp;  // ISO 8601 local time, as jq and date(1) read it: 2027-01-04T11:14:10
};

// A copy of one used slot that outlives the next ReadSlot and the closing of the store.
struct Listed {
  int slot = 0;
  ConfigEntry entry;
  StoredFileFacts autoexec, config;
  bool active = false;
};

std::string IsoStamp(const DosStamp& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", s.year, s.month, s.day, s.hour,
                s.minute, s.second);
  return text;
}

// Name and path are filled even when the file is not there, so the list still tells which file was
// looked for.
StoredFileFacts Facts(Tav& tav, const ConfigEntry& entry, int slot, FilePart part) {
  StoredFileFacts facts;
  facts.name = StoredFileName(entry, part);
  facts.path = StoredFilePath(tav.store, entry, slot, part);
  DosStamp stamp;
  DosDisk& disk = tav.host.Disk();
  // Missing only when cleanly not there; a file the disk cannot look at ends the command with
  // its run-time error line.
  if (!facts.path.empty() && FileFound(disk, facts.path)) {
    Check(disk.FileSize(facts.path, &facts.size));
    Check(disk.GetStamp(facts.path, &stamp));
    // Set after both reads have passed Check, so a present file has its size and its stamp.
    facts.present = true;
    facts.date = StampDateText(stamp);
    facts.time = StampTimeText(stamp);
    facts.stamp = IsoStamp(stamp);
  } else {
    facts.size = 0;
  }
  return facts;
}

// A text too wide for its column comes back whole. The comparison must come first: the unsigned
// subtraction would wrap to a huge count.
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The four columns of a stored file; "-" for what a missing file has not.
std::string FileColumns(const std::string& name, const std::string& size, const std::string& date,
                        const std::string& time) {
  // 12 cells hold a full DOS name (8 + 1 + 3), and 10 hold the largest uint32_t, 4294967295.
  return Padded(name, 12) + " " + RightAligned(size, 10) + " " + Padded(date, 8) + " " +
         Padded(time, 8);
}

std::string PlainFile(const StoredFileFacts& f) {
  return f.present ? FileColumns(f.name, std::to_string(f.size), f.date, f.time)
                   : FileColumns(f.name, "-", "-", "-");
}

// The path hangs on the record, the other facts on the disk: a named file that is gone gives its
// path but a null size.
std::string JsonFile(const StoredFileFacts& f) {
  return "{\"name\": " + JsonString(f.name) +
         ", \"path\": " + (f.path.empty() ? "null" : JsonString(f.path)) +
         ", \"size\": " + (f.present ? std::to_string(f.size) : "null") +
         ", \"date\": " + (f.present ? JsonString(f.date) : "null") +
         ", \"time\": " + (f.present ? JsonString(f.time) : "null") +
         ", \"stamp\": " + (f.present ? JsonString(f.stamp) : "null") + "}";
}

// The heading runs through FileColumns too, so its widths follow the rows. The description has no
// padding and therefore stands last.
void WritePlain(Tav& tav, const std::vector<Listed>& listed) {
  auto out = [&tav](const std::string& line) { tav.host.WriteLine(Host::Stream::kOutput, line); };
  out("SLOT NAME     PASSWORD ACTIVE " + FileColumns("AUTOEXEC", "SIZE", "DATE", "TIME") + " " +
      FileColumns("CONFIG", "SIZE", "DATE", "TIME") + " DESCRIPTION");
  for (const Listed& l : listed) {
    out(RightAligned(std::to_string(l.slot), 4) + " " + Padded(l.entry.FileName(), 8) + " " +
        Padded(l.entry.Password().empty() ? "no" : "yes", 8) + " " +
        Padded(l.active ? "yes" : "no", 6) + " " + PlainFile(l.autoexec) + " " +
        PlainFile(l.config) + " " + l.entry.Description());
  }
}

void WriteJson(Tav& tav, const std::vector<Listed>& listed) {
  auto out = [&tav](const std::string& line) { tav.host.WriteLine(Host::Stream::kOutput, line); };
  if (listed.empty()) {
    out("[]");
    return;
  }
  out("[");
  for (size_t i = 0; i < listed.size(); ++i) {
    const Listed& l = listed[i];
    // The comma depends on the index: of three entries, 0 and 1 get one and 2 does not.
    out("  {\"slot\": " + std::to_string(l.slot) + ", \"description\": " +
        JsonString(l.entry.Description()) + ", \"fileName\": " + JsonString(l.entry.FileName()) +
        ", \"autoexec\": " + JsonFile(l.autoexec) + ", \"config\": " + JsonFile(l.config) +
        ", \"hasPassword\": " + (l.entry.Password().empty() ? "false" : "true") + ", \"active\": " +
        (l.active ? "true" : "false") + "}" + (i + 1 < listed.size() ? "," : ""));
  }
  out("]");
}

}  // namespace

void ListConfigurations(Tav& tav, bool json) {
  OpenInstalledStore(tav);
  const int active = ActiveSlot(tav);
  std::vector<Listed> listed;
  for (int n = 1; n <= kSlotCount; ++n) {
    ReadSlot(tav.store, n);
    // Skipped slots leave gaps in the numbers: with 1 and 4 used, the list shows 1 and 4.
    if (tav.store.entry.Free()) continue;
    Listed l;
    l.slot = n;
    l.entry = tav.store.entry;
    l.autoexec = Facts(tav, l.entry, n, FilePart::Autoexec);
    l.config = Facts(tav, l.entry, n, FilePart::Config);
    l.active = n == active;
    listed.push_back(l);
  }
  CloseStore(tav.store);
  if (json) {
    WriteJson(tav, listed);
  } else {
    WritePlain(tav, listed);
  }
  EndProgram(0);
}

}  // namespace bv
