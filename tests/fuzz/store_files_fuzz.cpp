// Fuzzes TAV and the commands for scripts on damaged store files: the input changes the bytes
// of a valid TAV.CFG and TAV.DAT (each input byte is XORed onto the file's byte, so an empty
// input is the valid machine), may cut either file short, picks the command line and a few
// keys, and runs TAV (or the command) in-process from start to end. Whatever the files hold, the
// run ends in one of the program's own ways, and it writes nothing but files of the home directory
// and the root files AUTOEXEC.BAT and CONFIG.SYS.
//
// Input layout: byte 0 the command line (0 none, 1 "/" and the first slot's file name,
// 2 "/WORK", 3 "-T1"; 4 --list --json, 5 --diff, 6 --check WORK, 7 --activate and the first
// slot's file name); bytes 1-2 the length TAV.CFG is cut to (when below 264), bytes 3-4 that
// of TAV.DAT (when below 2560); then up to 16 key bytes up to a byte FFh; then the XOR bytes
// for TAV.CFG (264) and TAV.DAT (2560).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "activate/tav.h"
#include "host/process/program_end.h"
#include "host/virtual_host.h"
#include "linux_commands/entry_commands.h"
#include "startup/startup.h"
#include "store/config_pair.h"
#include "store/distribution_data.h"
#include "tests/fixtures/damaged_store_fixture.h"
#include "tests/fixtures/run_end_fixture.h"
#include "tests/fixtures/tree_snapshot_fixture.h"
#include "tests/fuzz/fuzz_scratch_fixture.h"

namespace {

using bv::ConfigEntry;
using bv::kConfigEntrySize;
using bv::kSetupRecordSize;
using bv::kSlotCount;

struct Machine {
  std::string root;
  std::vector<uint8_t> setup, list;
  bv::TreeSnapshot start;

  Machine() {
    root = MakeFuzzScratch("store");
    bv::TwoEntryStore store = bv::MakeTwoEntryMachine(root);
    for (const char* dir : {"/z", "/z/BIN"}) mkdir((root + dir).c_str(), 0755);
    Write("/z/BIN/EDIT", "#!/bin/sh\n");
    // The editor Alt-A and Alt-C start is one of the machine's.
    bv::SetupRecord record;
    std::copy(store.setup.begin(), store.setup.end(), record.bytes.begin());
    record.SetEditorPath("Z:\\BIN\\EDIT");
    setup.assign(record.bytes.begin(), record.bytes.end());
    list = store.list;
    start = bv::SnapshotTree(root);
  }

  void Write(const std::string& path, const std::string& text) {
    bv::WriteTreeFile(root, path, text);
  }

  // The tree as it was made, whatever the last run did to it.
  void Restore() {
    std::error_code ignored;
    for (auto& e : std::filesystem::recursive_directory_iterator(root, ignored)) {
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    for (const char* drive : {"/c", "/d", "/z"}) {
      for (auto& e : std::filesystem::recursive_directory_iterator(root + drive, ignored)) {
        if (e.is_regular_file(ignored) &&
            start.count(std::filesystem::relative(e.path(), root)) == 0) {
          std::filesystem::remove(e.path(), ignored);
        }
      }
    }
    for (const auto& [path, state] : start) {
      Write("/" + path, state.bytes);
      struct timespec times[2] = {{0, UTIME_OMIT},
                                  {static_cast<time_t>(state.modifiedNanoseconds / 1000000000),
                                   static_cast<long>(state.modifiedNanoseconds % 1000000000)}};
      utimensat(AT_FDCWD, (root + "/" + path).c_str(), times, 0);
    }
  }
};

bv::DosKey KeyOfByte(uint8_t b) {
  static const bv::DosKey keys[] = {
      bv::Ordinary(13),
      bv::Ordinary(27),
      bv::Ordinary('y'),
      bv::Ordinary('n'),
      bv::Ordinary('1'),
      bv::Ordinary('2'),
      bv::Ordinary('3'),
      bv::Ordinary('4'),
      bv::Ordinary('W'),
      bv::Ordinary(8),
      bv::Extended(bv::scan::kDown),
      bv::Extended(bv::scan::kUp),
      bv::Extended(bv::scan::kF1),
      bv::Extended(bv::scan::kF2),
      bv::Extended(bv::scan::kF3),
      bv::Extended(bv::scan::kF4),
      bv::Extended(bv::scan::kF5),
      bv::Extended(bv::scan::kF6),
      bv::Extended(bv::scan::kF7),
      bv::Extended(bv::scan::kF8),
      bv::Extended(bv::scan::kF10),
      bv::Extended(30),
      bv::Extended(46),
      bv::Extended(bv::scan::kPgDn),
  };
  return keys[b % (sizeof keys / sizeof keys[0])];
}

// A file a run may write: one of the home directory, or a root file, named by BootDrive +
// "AUTOEXEC.BAT" or + "CONFIG.SYS" whatever the setup file holds as the boot drive (so its last
// component may begin with what BootDrive holds after its last backslash).
bool MayBeWritten(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  auto endsWith = [&name](const std::string& tail) {
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (endsWith("AUTOEXEC.BAT") || endsWith("CONFIG.SYS")) return true;
  return path.rfind("c/TAV/", 0) == 0 && path.find('/', 6) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine machine;
  machine.Restore();
  const uint8_t* end = data + size;
  auto next = [&](uint8_t fallback = 0) { return data < end ? *data++ : fallback; };

  const uint8_t mode = next();
  const size_t setupLength = next(0xff) << 8 | next(0xff);
  const size_t listLength = next(0xff) << 8 | next(0xff);
  std::vector<bv::DosKey> keys;
  while (data < end && *data != 0xff && keys.size() < 16) keys.push_back(KeyOfByte(next()));
  next();
  std::vector<uint8_t> setup = machine.setup, list = machine.list;
  for (uint8_t& b : setup) b ^= next();
  for (uint8_t& b : list) b ^= next();
  if (setupLength < setup.size()) setup.resize(setupLength);
  if (listLength < list.size()) list.resize(listLength);
  machine.Write("/c/TAV/TAV.CFG", std::string(setup.begin(), setup.end()));
  machine.Write("/c/TAV/TAV.DAT", std::string(list.begin(), list.end()));
  const bv::TreeSnapshot before = bv::SnapshotTree(machine.root);

  const std::string& r = machine.root;
  bv::VirtualHost host("C=" + r + "/c;D=" + r + "/d;Z=" + r + "/z", r + "/c/TAV");
  host.SetEnvironment({"PATH=C:\\DOS;C:\\TAV", "COMSPEC=C:\\DOS\\COMMAND.COM"});
  ConfigEntry first;
  if (list.size() >= kConfigEntrySize)
    std::copy_n(list.begin(), kConfigEntrySize, first.bytes.begin());
  switch (mode % 8) {
    case 1:
      host.SetCommandTail(" /" + first.FileName());
      break;
    case 2:
      host.SetCommandTail(" /WORK");
      break;
    case 3:
      host.SetCommandTail(" -T1");
      break;
    default:
      break;
  }
  for (const bv::DosKey& key : keys) host.PushKey(key);
  {
    // Any of the program's own ends will do; anything else escapes and stops the fuzzer.
    bv::Tav tav(host);
    using Kind = bv::EntryCommandKind;
    const bv::EntryCommand commands[] = {{Kind::kList, "", true},
                                         {Kind::kDiff, "", false},
                                         {Kind::kCheck, "WORK", false},
                                         {Kind::kActivate, first.FileName(), false}};
    if (mode % 8 < 4) {
      bv::CatchRunEnd([&tav] { bv::RunTav(tav); }, host.Disk());
    } else {
      const bv::EntryCommand& command = commands[mode % 8 - 4];
      bv::CatchRunEnd([&] { bv::RunEntryCommand(tav, command); }, host.Disk());
    }
  }

  for (const std::string& path : bv::ChangedFiles(before, bv::SnapshotTree(machine.root))) {
    if (!MayBeWritten(path)) {
      std::fprintf(stderr, "TAV on damaged store files wrote %s\n", path.c_str());
      abort();
    }
  }
  return 0;
}
