// TAV on damaged store files: TAV.CFG and TAV.DAT cut short, length bytes up to 255, NUL and
// control bytes in every text field, file names and extensions that name other directories or
// drives. Each is run as "tav /WORK" and as an interactive start that activates the highlighted
// entry. Whatever the files hold, the run ends in one of the program's own ways (the run-time
// error report, an orderly end, a restart) and writes nothing but files of the home directory
// and the boot drive's root files: no other file of drive C:, none of drive D:, nothing in the
// host's own root through drive Z:, and TAV.DAT never gets a stored file's text.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activate/tav.h"
#include "host/process/program_end.h"
#include "host/disk/scratch_directory.h"
#include "host/virtual_host.h"
#include "startup/startup.h"
#include "store/config_pair.h"
#include "store/distribution_data.h"
#include "tests/fixtures/damaged_store_fixture.h"
#include "tests/fixtures/run_end_fixture.h"
#include "tests/fixtures/tree_snapshot_fixture.h"

namespace bv {
namespace {

struct Damage {
  std::string what;
  std::function<void(std::vector<uint8_t>& setup, std::vector<uint8_t>& list)> apply;
};

struct Field {
  const char* name;
  bool inSetup;
  size_t offset;
  size_t capacity;
};

// The text fields of the setup record and of slot 1 (the active entry, file name WORK).
const std::vector<Field>& TextFields() {
  namespace so = setup_offset;
  namespace sc = setup_capacity;
  namespace eo = entry_offset;
  static const std::vector<Field> fields = {
      {"BootDrive", true, so::kBootDrive, sc::kBootDrive},
      {"HomeDirectory", true, so::kHomeDirectory, sc::kHomeDirectory},
      {"RebootMode", true, so::kRebootMode, sc::kRebootMode},
      {"EditorPath", true, so::kEditorPath, sc::kEditorPath},
      {"ActiveDescription", true, so::kActiveDescription, sc::kActiveDescription},
      {"ActiveAutoexecExt", true, so::kActiveAutoexecExt, sc::kActiveExt},
      {"ActiveConfigExt", true, so::kActiveConfigExt, sc::kActiveExt},
      {"RootReadOnly", true, so::kRootReadOnly, sc::kRootReadOnly},
      {"UsingCache", true, so::kUsingCache, sc::kUsingCache},
      {"CacheFileName", true, so::kCacheFileName, sc::kCacheFileName},
      {"CacheFlushCommand", true, so::kCacheFlushCommand, sc::kCacheFlushCommand},
      {"Description", false, eo::kDescription, kDescriptionCapacity},
      {"AutoexecTime", false, eo::kAutoexecTime, kStampTextCapacity},
      {"ConfigDate", false, eo::kConfigDate, kStampTextCapacity},
      {"FileName", false, eo::kFileName, kFileNameCapacity},
      {"AutoexecExt", false, eo::kAutoexecExt, kExtCapacity},
      {"ConfigExt", false, eo::kConfigExt, kExtCapacity},
      {"Password", false, eo::kPassword, kPasswordCapacity},
  };
  return fields;
}

uint8_t* FieldBytes(const Field& f, std::vector<uint8_t>& setup, std::vector<uint8_t>& list) {
  return (f.inSetup ? setup.data() : list.data()) + f.offset;
}

// Puts text into the field as a counted string of exactly its bytes (the length byte says the
// text's length even when it is more than the field holds).
void PutText(uint8_t* field, const std::string& text) {
  field[0] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), field + 1);
}

std::vector<Damage> Damages() {
  std::vector<Damage> damages;
  for (size_t length : {0, 1, 30, 150, 263}) {
    damages.push_back({"TAV.CFG cut to " + std::to_string(length) + " bytes",
                       [length](auto& setup, auto&) { setup.resize(length); }});
  }
  for (size_t length : {0, 100, 128, 1000, 2559}) {
    damages.push_back({"TAV.DAT cut to " + std::to_string(length) + " bytes",
                       [length](auto&, auto& list) { list.resize(length); }});
  }
  for (const Field& f : TextFields()) {
    damages.push_back({std::string(f.name) + " with length byte 255",
                       [f](auto& setup, auto& list) { FieldBytes(f, setup, list)[0] = 255; }});
    for (uint8_t control : {0, 1, 9, 13, 26, 31}) {
      damages.push_back({std::string(f.name) + " holding character " + std::to_string(control),
                         [f, control](auto& setup, auto& list) {
                           uint8_t* field = FieldBytes(f, setup, list);
                           const size_t length = std::max<size_t>(field[0], 1);
                           std::string text(field + 1, field + 1 + std::min(length, f.capacity));
                           text.insert(text.begin() + std::min<size_t>(1, text.size()),
                                       static_cast<char>(control));
                           text.resize(std::min(text.size(), f.capacity));
                           PutText(field, text);
                         }});
    }
  }
  struct Named {
    const char* field;
    const char* text;
  };
  for (const Named& n : std::vector<Named>{{"FileName", "..\\EVIL"},
                                           {"FileName", "Z:\\E"},
                                           {"FileName", "\\DOS\\E"},
                                           {"FileName", "C:EVIL"},
                                           {"FileName", "D:\\E"},
                                           {"FileName", ".."},
                                           {"FileName", "A/B"},
                                           {"FileName", "WORK."},
                                           {"AutoexecExt", "..\\"},
                                           {"AutoexecExt", "\\A"},
                                           {"ConfigExt", "C:"},
                                           {"ConfigExt", "C02"},
                                           {"ActiveAutoexecExt", "..\\"},
                                           {"BootDrive", "Z:\\"},
                                           {"BootDrive", "C:\\TAV\\TAV.DAT"},
                                           {"BootDrive", "..\\..\\"},
                                           {"HomeDirectory", "D:\\"},
                                           {"EditorPath", "..\\..\\BIN\\SH"}}) {
    damages.push_back({std::string(n.field) + " \"" + n.text + "\"", [n](auto& setup, auto& list) {
                         for (const Field& f : TextFields()) {
                           if (std::string(f.name) == n.field) {
                             PutText(FieldBytes(f, setup, list), n.text);
                           }
                         }
                       }});
  }
  damages.push_back({"BootDrive naming TAV.DAT with a NUL after it", [](auto& setup, auto&) {
                       PutText(setup.data() + setup_offset::kBootDrive,
                               std::string("C:\\TAV\\TAV.DAT") + '\0');
                     }});
  damages.push_back({"no slot holds the active description", [](auto& setup, auto&) {
                       PutText(setup.data() + setup_offset::kActiveDescription, "Gone");
                     }});
  damages.push_back(
      {"BootDrive naming TAV.DAT with a NUL after it, no slot active", [](auto& setup, auto&) {
         PutText(setup.data() + setup_offset::kBootDrive, std::string("C:\\TAV\\TAV.DAT") + '\0');
         PutText(setup.data() + setup_offset::kActiveDescription, "Gone");
       }});
  damages.push_back({"RunCount 0", [](auto& setup, auto&) {
                       std::fill_n(setup.data() + setup_offset::kRunCount, 4, 0);
                     }});
  return damages;
}

class MalformedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchDirectory("bv-malformed");
    const TwoEntryStore store = MakeTwoEntryMachine(root_);
    setup_ = store.setup;
    list_ = store.list;
    Write("/c/EVIL.A01", "a file outside the home directory\r\n");
    Write("/c/EVIL.C01", "a file outside the home directory\r\n");
    Write("/d/E.A01", "a file on another drive\r\n");
    Write("/d/E.C01", "a file on another drive\r\n");
  }

  void TearDown() override { RemoveScratchDirectory(root_); }

  void Write(const std::string& path, const std::string& text) { WriteTreeFile(root_, path, text); }

  // One run of TAV on the damaged files in a copy of the machine; failures name the damage.
  // With rootChanged the root files were edited by hand since the last activation, so the root
  // check brings up the reconciliation menu, which the script answers with choice 2.
  void RunDamaged(const Damage& damage, bool commandLine, bool rootChanged) {
    SCOPED_TRACE(damage.what + (commandLine ? " (tav /WORK" : " (interactive") +
                 (rootChanged ? ", root files changed)" : ")"));
    const std::string machine = root_ + "/run";
    std::error_code ignored;
    std::filesystem::remove_all(machine, ignored);
    std::filesystem::create_directory(machine);
    std::filesystem::copy(root_ + "/c", machine + "/c", std::filesystem::copy_options::recursive);
    std::filesystem::copy(root_ + "/d", machine + "/d", std::filesystem::copy_options::recursive);
    std::vector<uint8_t> setup = setup_, list = list_;
    damage.apply(setup, list);
    if (rootChanged) {
      std::ofstream(machine + "/c/AUTOEXEC.BAT", std::ios::binary | std::ios::trunc)
          << "REM changed by hand\r\nECHO ON\r\n";
    }
    std::ofstream(machine + "/c/TAV/TAV.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(setup.data()), setup.size());
    std::ofstream(machine + "/c/TAV/TAV.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(list.data()), list.size());
    const TreeSnapshot before = SnapshotTree(machine);
    const bool hostRootFiles = std::filesystem::exists("/AUTOEXEC.BAT") ||
                               std::filesystem::exists("/CONFIG.SYS") ||
                               std::filesystem::exists("/E.A01");

    VirtualHost host("C=" + machine + "/c;D=" + machine + "/d", machine + "/c/TAV");
    host.SetEnvironment({"PATH=C:\\DOS;C:\\TAV", "COMSPEC=C:\\DOS\\COMMAND.COM"});
    // The highlighted entry is activated (from the list or the command line); the menu of a
    // root check is answered with 2; whatever comes up then is left with Esc.
    if (commandLine) host.SetCommandTail(" /WORK");
    if (!commandLine) host.PushKey(Ordinary(13));
    if (rootChanged) host.PushKey(Ordinary('2'));
    for (int i = 0; i < 4; ++i) host.PushKey(Ordinary(27));
    RunEnd ended;
    {
      Tav tav(host);
      // A question no key of the script answers ends the run as well (KeysRanOut).
      ended = CatchRunEnd([&tav] { RunTav(tav); }, host.Disk());
    }
    EXPECT_NE(ended.kind, RunEndKind::None);

    const TreeSnapshot after = SnapshotTree(machine);
    for (const std::string& path : ChangedFiles(before, after)) {
      const bool inHome = path.rfind("c/TAV/", 0) == 0 && path.find('/', 6) == std::string::npos;
      const bool rootFile = path == "c/AUTOEXEC.BAT" || path == "c/CONFIG.SYS";
      EXPECT_TRUE(inHome || rootFile) << "wrote " << path;
    }
    auto list_after = after.find("c/TAV/TAV.DAT");
    if (list_after != after.end() && !(before.at("c/TAV/TAV.DAT") == list_after->second)) {
      EXPECT_EQ(list_after->second.bytes.size() % kConfigEntrySize, 0u)
          << "TAV.DAT no longer holds whole records";
      EXPECT_NE(list_after->second.bytes.rfind("REM ", 0), 0u) << "TAV.DAT holds a stored file";
    }
    if (!hostRootFiles) {
      EXPECT_FALSE(std::filesystem::exists("/AUTOEXEC.BAT")) << "wrote the host's /AUTOEXEC.BAT";
      EXPECT_FALSE(std::filesystem::exists("/CONFIG.SYS")) << "wrote the host's /CONFIG.SYS";
      EXPECT_FALSE(std::filesystem::exists("/E.A01")) << "wrote the host's /E.A01";
    }
  }

  std::string root_;
  std::vector<uint8_t> setup_, list_;
};

TEST_F(MalformedStoreTest, CommandLineActivationWritesOnlyTheHomeDirectoryAndRoot) {
  for (const Damage& damage : Damages()) RunDamaged(damage, true, false);
}

TEST_F(MalformedStoreTest, CommandLineReconciliationWritesOnlyTheHomeDirectoryAndRoot) {
  for (const Damage& damage : Damages()) RunDamaged(damage, true, true);
}

TEST_F(MalformedStoreTest, InteractiveActivationWritesOnlyTheHomeDirectoryAndRoot) {
  for (const Damage& damage : Damages()) RunDamaged(damage, false, false);
}

TEST_F(MalformedStoreTest, InteractiveReconciliationWritesOnlyTheHomeDirectoryAndRoot) {
  for (const Damage& damage : Damages()) RunDamaged(damage, false, true);
}

}  // namespace
}  // namespace bv
