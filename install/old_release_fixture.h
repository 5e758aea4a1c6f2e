// The home directory of an earlier release as the tests write it: the old setup and list files
// in the layouts of those releases, every offset and size written out here as a number (never
// taken from store/old_records.h, so that a wrong number there cannot hide behind the same
// number here), and the stored files. Three releases the upgrade tests share: one of each
// family, each with what its conversion has to get right.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/config_entry.h"
#include "store/distribution_data.h"
#include "store/setup_record.h"

namespace bv::old_release {

// A counted string of `capacity` at `offset`: the length byte, then the text.
inline void Put(std::string& bytes, size_t offset, size_t capacity, const std::string& text) {
  const std::string cut = text.substr(0, capacity);
  bytes[offset] = static_cast<char>(cut.size());
  bytes.replace(offset + 1, cut.size(), cut);
}
inline void PutLong(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// v1.0 to v1.2: TAV.CFG of 143 bytes.
struct V1Setup {
  std::string bootDrive, notCarried, editorPath, activeDescription, activeNumber;
  std::string Bytes() const {
    std::string b(143, '\xA5');  // bytes after a text hold whatever was there
    Put(b, 0, 30, bootDrive);
    Put(b, 31, 30, notCarried);
    Put(b, 62, 30, editorPath);
    Put(b, 93, 45, activeDescription);
    Put(b, 139, 3, activeNumber);
    return b;
  }
};

// v1.0 to v1.2: a record of TAV.FIL, 94 bytes (time and date of one file together).
struct V1Slot {
  std::string description;
  uint32_t autoexecSize = 0, configSize = 0;
  std::string autoexecTime, autoexecDate, configTime, configDate, number;
  std::string Bytes() const {
    std::string b(94, '\x5A');
    Put(b, 0, 45, description);
    PutLong(b, 46, autoexecSize);
    PutLong(b, 50, configSize);
    Put(b, 54, 8, autoexecTime);
    Put(b, 63, 8, autoexecDate);
    Put(b, 72, 8, configTime);
    Put(b, 81, 8, configDate);
    Put(b, 90, 3, number);
    return b;
  }
};

// v2.0 to v2.5 (198 bytes) and v2.6 (246 bytes): TAV.CFG. The first 198 bytes are those of
// this release's record.
struct V2Setup {
  std::string bootDrive, homeDirectory, rebootMode, editorPath, activeDescription;
  std::string activeAutoexecExt, activeConfigExt;
  uint32_t runCount = 0;
  std::string rootReadOnly, usingCache, cacheFileName, cacheFlushCommand;  // v2.6 only
  std::string Bytes(size_t size) const {
    std::string b(size, '\x3C');
    Put(b, 0, 30, bootDrive);
    Put(b, 31, 30, homeDirectory);
    Put(b, 62, 1, rebootMode);
    Put(b, 64, 30, editorPath);
    Put(b, 95, 45, activeDescription);
    Put(b, 141, 3, activeAutoexecExt);
    Put(b, 145, 3, activeConfigExt);
    for (size_t i = 0; i < 45; ++i) b[149 + i] = static_cast<char>(0x40 + i);  // reserved
    PutLong(b, 194, runCount);
    if (size == 246) {
      Put(b, 198, 1, rootReadOnly);
      Put(b, 200, 1, usingCache);
      Put(b, 202, 12, cacheFileName);
      Put(b, 215, 30, cacheFlushCommand);
    }
    return b;
  }
};

// v2.0 to v2.5 (107 bytes, no password) and v2.6 (128 bytes): a record of TAV.DAT.
struct V2Slot {
  std::string description;
  uint32_t autoexecSize = 0, configSize = 0;
  std::string autoexecTime, configTime, autoexecDate, configDate;
  std::string fileName, autoexecExt, configExt, password;
  std::string Bytes(size_t size) const {
    std::string b(size, '\xEE');
    Put(b, 0, 45, description);
    PutLong(b, 46, autoexecSize);
    PutLong(b, 50, configSize);
    Put(b, 54, 8, autoexecTime);
    Put(b, 63, 8, configTime);
    Put(b, 72, 8, autoexecDate);
    Put(b, 81, 8, configDate);
    Put(b, 90, 8, fileName);
    Put(b, 99, 3, autoexecExt);
    Put(b, 103, 3, configExt);
    if (size == 128) Put(b, 107, 20, password);
    return b;
  }
};

// A free slot of an old list: an empty description, and whatever the other bytes held.
inline std::string FreeSlot(size_t size) {
  std::string b(size, '\x77');
  b[0] = 0;
  return b;
}

// The 20 records of an old list: the used slots given by number, the others free.
template <typename Slot>
std::string List(size_t recordSize, const std::map<int, Slot>& used) {
  std::string bytes;
  for (int n = 1; n <= 20; ++n) {
    auto it = used.find(n);
    bytes += it == used.end() ? FreeSlot(recordSize) : it->second.Bytes(recordSize);
  }
  return bytes;
}
inline std::string ListV1(const std::map<int, V1Slot>& used) {
  std::string bytes;
  for (int n = 1; n <= 20; ++n) {
    auto it = used.find(n);
    bytes += it == used.end() ? FreeSlot(94) : it->second.Bytes();
  }
  return bytes;
}

inline std::string Text(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The files of an earlier release's home directory, by name.
struct Release {
  std::string what;
  int choice;  // the number typed in the previous-version selection
  std::map<std::string, std::string> files;
};

// v2.6: settings of every kind, a password, a header to put right and one already right, and a
// slot that carries another slot's extensions.
inline Release V26() {
  Release r{"v2.6", 3, {}};
  V2Setup setup{"D:\\", "C:\\OLDTAV", "C", "C:\\DOS\\EDIT.COM", "Work", "A07", "C07",
                17,     "Y",          "Y", "SMARTDRV.EXE",      "/C"};
  r.files["TAV.CFG"] = setup.Bytes(246);
  V2Slot work{"Work",     1,      2,     "01:02:04", "01:02:06", "05/06/94",
              "05/06/94", "WORK", "A07", "C07",      "secret"};
  V2Slot games{"Games",    3,       4,     "01:02:04", "01:02:06", "05/06/94",
               "05/06/94", "GAMES", "A05", "C05",      ""};
  V2Slot office{"Office",   5,        6,     "01:02:04", "01:02:06", "05/06/94",
                "05/06/94", "OFFICE", "A09", "C09",      "pw9"};
  r.files["TAV.DAT"] = List<V2Slot>(128, {{1, work}, {5, games}, {9, office}});
  r.files["WORK.A07"] = Text({"REM Work / AUTOEXEC.BAT", "REM the network", "NET START"});
  r.files["WORK.C07"] = Text({"FILES=40", "REM x", "", "BUFFERS=9"});
  r.files["GAMES.A05"] = Text({"REM Play / AUTOEXEC.BAT", "REM sound", "", "SET BLASTER=A220"});
  r.files["GAMES.C05"] = Text({"FILES=20"});
  r.files["OFFICE.A09"] = Text({"REM Office / AUTOEXEC.BAT", "PATH C:\\OFFICE"});
  r.files["OFFICE.C09"] = Text({"REM Office / CONFIG.SYS", "FILES=50"});
  r.files["TAV.EXE"] = "the program of v2.6";
  r.files["TAV26.DOC"] = "the guide of v2.6";
  r.files["README.COM"] = "old reader";
  return r;
}

// v2.0 to v2.5: no passwords, no cache settings.
inline Release V2() {
  Release r{"v2.0 to v2.5", 2, {}};
  V2Setup setup{
      "C:\\", "C:\\TAV", "W", "C:\\DOS\\EDIT.COM", "Default Configuration", "A01", "C01", 5, "",
      "",     "",        ""};
  r.files["TAV.CFG"] = setup.Bytes(198);
  V2Slot def{"Default Configuration",
             7,
             8,
             "11:00:00",
             "11:00:02",
             "02/14/95",
             "02/14/95",
             "DEFAULT",
             "A01",
             "C01",
             ""};
  V2Slot net{"Network",  7,     8,     "11:00:00", "11:00:02", "02/14/95",
             "02/14/95", "NET", "A02", "C02",      ""};
  r.files["TAV.DAT"] = List<V2Slot>(107, {{1, def}, {2, net}});
  r.files["DEFAULT.A01"] = Text({"REM Default Configuration / AUTOEXEC.BAT", "@ECHO OFF"});
  r.files["DEFAULT.C01"] = Text({"FILES=30"});
  r.files["NET.A02"] = Text({"REM old / AUTOEXEC.BAT", "NET START", "", "REM x"});
  r.files["NET.C02"] = Text({"REM Network / CONFIG.SYS", "LASTDRIVE=Z"});
  r.files["TAV.EXE"] = "the program of v2.5";
  r.files["TAV25.DOC"] = "the guide of v2.5";
  return r;
}

// v1.0 to v1.2: the list in TAV.FIL, stored files AUTOEXEC.n and CONFIG.n, the active
// configuration by number, and file numbers that are not their slots'.
inline Release V1() {
  Release r{"v1.0 to v1.2", 1, {}};
  V1Setup setup{"C:\\", "C:\\TAV", "C:\\DOS\\EDIT.COM", "Network", "5"};
  r.files["TAV.CFG"] = setup.Bytes();
  V1Slot network{"Network", 11, 22, "09:05:04", "01/03/92", "09:05:06", "01/04/92", "5"};
  V1Slot games{"Games", 33, 44, "10:00:00", "02/01/93", "10:00:02", "02/02/93", "2"};
  V1Slot plain{"Plain", 55, 66, "12:00:00", "03/01/93", "12:00:02", "03/02/93", "3"};
  r.files["TAV.FIL"] = ListV1({{2, network}, {3, plain}, {5, games}});
  r.files["AUTOEXEC.5"] = Text({"REM old remark", "NET START"});
  r.files["CONFIG.5"] = Text({"FILES=30"});
  r.files["AUTOEXEC.2"] = Text({"MOUSE", "", "REM y"});
  r.files["CONFIG.2"] = Text({"FILES=10"});
  r.files["AUTOEXEC.3"] = Text({"PATH C:\\"});
  r.files["CONFIG.3"] = Text({"FILES=5"});
  r.files["TAV.EXE"] = "the program of v1.2";
  r.files["TAV12.DOC"] = "the guide of v1.2";
  return r;
}

// No earlier release: a fresh installation into a destination that does not exist yet (no
// number is typed, as the selection never comes).
inline Release Fresh() { return Release{"a fresh installation", 0, {}}; }

// This release installed before, with settings of every kind, passwords and stored files: a
// re-installation carries all of it whichever number is typed.
inline Release ThisRelease() {
  Release r{"a re-installation of this release", 3, {}};
  SetupRecord own;
  own.bytes = DistributedSetupRecord();
  const std::string shared =
      V2Setup{"D:\\", "C:\\TAV", "C", "C:\\DOS\\EDIT.COM", "Work", "A02", "C02", 17, "", "", "", ""}
          .Bytes(198);
  std::copy(shared.begin(), shared.end(), own.bytes.begin());
  own.SetHomeDirectory("C:\\TAV");
  own.SetRootReadOnly("Y");
  own.SetUsingCache("Y");
  own.SetCacheFileName("C:\\DOS\\SMARTDRV.EXE");
  own.SetCacheFlushCommand("/C /Q");
  own.SetRunCount(9);
  r.files["TAV.CFG"] = std::string(own.bytes.begin(), own.bytes.end());
  V2Slot work{"Work",     1,      2,     "01:02:04", "01:02:06", "05/06/94",
              "05/06/94", "WORK", "A02", "C02",      "secret"};
  V2Slot games{"Games",    3,       4,     "01:02:04", "01:02:06", "05/06/94",
               "05/06/94", "GAMES", "A06", "C06",      ""};
  r.files["TAV.DAT"] = List<V2Slot>(128, {{2, work}, {6, games}});
  r.files["WORK.A02"] = Text({"REM Work / AUTOEXEC.BAT", "NET START"});
  r.files["WORK.C02"] = Text({"REM Work / CONFIG.SYS", "FILES=40"});
  r.files["GAMES.A06"] = Text({"REM Games / AUTOEXEC.BAT", "SET BLASTER=A220"});
  r.files["GAMES.C06"] = Text({"REM Games / CONFIG.SYS", "FILES=20"});
  r.files["TAV.EXE"] = "the program as installed before";
  r.files["TAV262.DOC"] = "the guide as installed before";
  return r;
}

inline std::vector<Release> All() { return {V26(), V2(), V1()}; }

}  // namespace bv::old_release
