// Fuzzes TAV and the commands for scripts with a damaged disk image as drive C:: a FAT12
// floppy holding an installed TAV (mkfs.fat makes it, mtools fills it, once), whose first 40
// sectors — boot sector, both tables, the root directory and the first clusters, C:\TAV's
// among them — the input changes (each input byte XORed onto the image's byte, so an empty
// input is the sound machine). The run goes from start to end in-process. Whatever the image
// holds, it ends in one of the program's own ways: a refusal of the image before the start,
// the run-time error report or an ordinary end; it never crashes or hangs, and nothing but
// the image is written.
//
// Input layout: byte 0 what runs (0 TAV, 1 TAV /WORK, 2 --list, 3 --list --json, 4 --diff,
// 5 --diff WORK, 6 --check WORK, 7 --activate WORK); then up to 16 key bytes up to a byte FFh;
// then the XOR bytes for the image's first 40 sectors.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "activate/tav.h"
#include "host/process/program_end.h"
#include "host/virtual_host.h"
#include "linux_commands/entry_commands.h"
#include "startup/startup.h"
#include "tests/fixtures/damaged_store_fixture.h"
#include "tests/fixtures/run_end_fixture.h"
#include "tests/fixtures/tree_snapshot_fixture.h"
#include "tests/fuzz/fuzz_scratch_fixture.h"

namespace {

constexpr size_t kDamagedBytes = 40 * 512;

struct Machine {
  std::string root, image;
  std::string sound;  // the image's bytes as made
  bv::TreeSnapshot start;

  Machine() {
    root = MakeFuzzScratch("image");
    const std::string made = root + "/made";
    std::filesystem::create_directory(made);
    const bv::TwoEntryStore store = bv::MakeTwoEntryMachine(made);
    bv::WriteTreeFile(made, "/c/TAV/TAV.CFG", std::string(store.setup.begin(), store.setup.end()));
    bv::WriteTreeFile(made, "/c/TAV/TAV.DAT", std::string(store.list.begin(), store.list.end()));
    image = root + "/c.img";
    const std::string command = "MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 sh -c 'mkfs.fat -C -F 12 " +
                                image + " 1440 && mcopy -s -i " + image + " " + made +
                                "/c/* ::' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) abort();
    std::filesystem::rename(made + "/d", root + "/d");
    std::filesystem::remove_all(made);
    std::ifstream in(image, std::ios::binary);
    sound.assign(std::istreambuf_iterator<char>(in), {});
    if (sound.size() < kDamagedBytes) abort();
    start = bv::SnapshotTree(root + "/d");
    // The sound image is a drive with TAV's home directory on it.
    bv::VirtualHost host("C=" + image + ";D=" + root + "/d", "/");
    std::string refusal;
    bool found = false;
    if (host.Disk().ImageRefusal(&refusal) != 0 || host.Disk().ChangeDirectory("C:\\TAV") != 0 ||
        host.Disk().LookUpFile("C:\\TAV\\TAV.DAT", &found) != 0 || !found) {
      std::fprintf(stderr, "the sound image is no drive with TAV on it: %s\n", refusal.c_str());
      abort();
    }
  }
};

bv::DosKey KeyOfByte(uint8_t b) {
  static const bv::DosKey keys[] = {
      bv::Ordinary(13),
      bv::Ordinary(27),
      bv::Ordinary('y'),
      bv::Ordinary('1'),
      bv::Ordinary('2'),
      bv::Extended(bv::scan::kDown),
      bv::Extended(bv::scan::kF1),
      bv::Extended(bv::scan::kF2),
      bv::Extended(bv::scan::kF4),
      bv::Extended(bv::scan::kF8),
      bv::Extended(bv::scan::kF10),
  };
  return keys[b % (sizeof keys / sizeof keys[0])];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine machine;
  const uint8_t* end = data + size;
  auto next = [&](uint8_t fallback = 0) { return data < end ? *data++ : fallback; };

  const uint8_t mode = next() % 8;
  std::vector<bv::DosKey> keys;
  while (data < end && *data != 0xff && keys.size() < 16) keys.push_back(KeyOfByte(next()));
  next();
  std::string bytes = machine.sound;
  for (size_t i = 0; i < kDamagedBytes && data < end; ++i) bytes[i] ^= static_cast<char>(next());
  {
    std::ofstream out(machine.image, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.good()) abort();
  }

  const std::string& r = machine.root;
  bv::VirtualHost host("C=" + machine.image + ";D=" + r + "/d", "/");
  std::string refusal;
  if (host.Disk().ImageRefusal(&refusal) != 0) return 0;  // refused before any program starts
  // The home directory, as BOOTVANE_CWD names it; a damaged one leaves the run in C:\.
  host.Disk().ChangeDirectory("C:\\TAV");
  host.SetEnvironment({"PATH=C:\\DOS;C:\\TAV", "COMSPEC=C:\\DOS\\COMMAND.COM"});
  if (mode == 1) host.SetCommandTail(" /WORK");
  for (const bv::DosKey& key : keys) host.PushKey(key);
  {
    // Any of the program's own ends will do; anything else escapes and stops the fuzzer.
    bv::Tav tav(host);
    if (mode <= 1) {
      bv::CatchRunEnd([&tav] { bv::RunTav(tav); }, host.Disk());
    } else {
      using Kind = bv::EntryCommandKind;
      static const bv::EntryCommand commands[] = {
          {Kind::kList, "", false},      {Kind::kList, "", true},
          {Kind::kDiff, "", false},      {Kind::kDiff, "WORK", false},
          {Kind::kCheck, "WORK", false}, {Kind::kActivate, "WORK", false},
      };
      const bv::EntryCommand& command = commands[mode - 2];
      bv::CatchRunEnd([&] { bv::RunEntryCommand(tav, command); }, host.Disk());
    }
  }
  if (!bv::ChangedFiles(machine.start, bv::SnapshotTree(r + "/d")).empty()) {
    std::fprintf(stderr, "a run on a damaged image wrote to drive D:\n");
    abort();
  }
  return 0;
}
