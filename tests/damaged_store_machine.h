// The DOS machine that runs on damaged store files start from, below a root directory: drive C:
// with TAV installed in C:\TAV holding two entries, WORK (slot 1, the active one, whose pair the
// root files hold) and GAMES (slot 2, password "secret"), C:\DOS\COMMAND.COM, and a drive D:
// holding README.TXT. The store records come back unwritten, so that a run can damage them
// first.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "store/config_pair.h"
#include "store/distribution_data.h"

namespace bv {

struct TwoEntryStore {
  std::vector<uint8_t> setup;  // TAV.CFG
  std::vector<uint8_t> list;   // TAV.DAT
};

inline void WriteTreeFile(const std::string& root, const std::string& path,
                          const std::string& text) {
  std::ofstream(root + path, std::ios::binary | std::ios::trunc) << text;
}

inline TwoEntryStore MakeTwoEntryMachine(const std::string& root) {
  for (const char* dir : {"/c", "/c/TAV", "/c/DOS", "/d"}) mkdir((root + dir).c_str(), 0755);
  SetupRecord record;
  record.bytes = DistributedSetupRecord();
  record.SetBootDrive("C:\\");
  record.SetHomeDirectory("C:\\TAV");
  record.SetRunCount(5);
  record.SetActiveDescription("Work");
  record.SetActiveAutoexecExt("A01");
  record.SetActiveConfigExt("C01");
  TwoEntryStore store{std::vector<uint8_t>(record.bytes.begin(), record.bytes.end()),
                      DistributedConfigList()};
  struct Entry {
    int slot;
    const char* description;
    const char* name;
    const char* password;
  };
  for (const Entry& n : {Entry{1, "Work", "WORK", ""}, Entry{2, "Games", "GAMES", "secret"}}) {
    const auto at = store.list.begin() + (n.slot - 1) * kConfigEntrySize;
    ConfigEntry e;
    std::copy_n(at, kConfigEntrySize, e.bytes.begin());
    e.SetDescription(n.description);
    e.SetFileName(n.name);
    e.SetPassword(n.password);
    std::copy(e.bytes.begin(), e.bytes.end(), at);
    for (FilePart part : {FilePart::Autoexec, FilePart::Config}) {
      WriteTreeFile(root, "/c/TAV/" + StoredFileName(e, part),
                    HeaderLine(n.description, part) + "\r\nREM " + n.name + "\r\n");
    }
  }
  WriteTreeFile(root, "/c/AUTOEXEC.BAT", "REM Work / AUTOEXEC.BAT\r\nPATH C:\\DOS\r\n");
  WriteTreeFile(root, "/c/CONFIG.SYS", "REM Work / CONFIG.SYS\r\nFILES=30\r\n");
  WriteTreeFile(root, "/c/DOS/COMMAND.COM", "\xc3");
  WriteTreeFile(root, "/d/README.TXT", "drive D\r\n");
  return store;
}

}  // namespace bv
