// The command-line requests run as a whole program on the virtual machine: drive C: is a
// temporary directory holding TAV in C:\TAV with three configurations (DEFAULT active, WORK,
// LONGERNA) and a deleted one (OLD), and the root files hold DEFAULT.
#include "startup/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activate/tav.h"
#include "host/disk/scratch_directory.h"
#include "host/process/program_end.h"
#include "host/virtual_host.h"
#include "screen/screen.h"
#include "startup/startup.h"
#include "store/store.h"
#include "tests/fixtures/grid_text_fixture.h"
#include "tests/fixtures/run_end_fixture.h"
#include "tests/fixtures/watched_host_fixture.h"

namespace bv {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

const DosStamp kDefaultStamp = StampFromLocal(1992, 1, 3, 9, 5, 4);
const DosStamp kWorkStamp = StampFromLocal(1993, 5, 6, 10, 20, 30);
const DosStamp kLongStamp = StampFromLocal(1994, 7, 8, 11, 22, 44);
const DosStamp kHandEditStamp = StampFromLocal(1995, 2, 3, 4, 5, 6);

const std::string kDefaultAutoexec = "REM Default / AUTOEXEC.BAT\r\nPATH C:\\DOS\r\n";
const std::string kDefaultConfig = "REM Default / CONFIG.SYS\r\nFILES=30\r\n";
const std::string kWorkAutoexec = "REM Work with network / AUTOEXEC.BAT\r\nNET START\r\n";
const std::string kWorkConfig = "REM Work with network / CONFIG.SYS\r\nFILES=40\r\nLASTDRIVE=Z\r\n";

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-cmdline");
    std::filesystem::create_directory(dir_ + "/TAV");
    host_ = std::make_unique<WatchedHost>("C=" + dir_, dir_ + "/TAV");
    tav_ = std::make_unique<Tav>(*host_);

    // Every byte a text does not use, and the reserved bytes, carry a pattern, so that a
    // write of anything but the active fields shows.
    setup_.bytes.fill(0xA5);
    setup_.SetBootDrive("C:\\");
    setup_.SetHomeDirectory("C:\\TAV");
    setup_.SetRebootMode("W");
    setup_.SetEditorPath("C:\\DOS\\EDIT.COM");
    setup_.SetActiveDescription("Default");
    setup_.SetActiveAutoexecExt("A01");
    setup_.SetActiveConfigExt("C01");
    setup_.SetRunCount(5);
    setup_.SetRootReadOnly("N");
    setup_.SetUsingCache("N");
    setup_.SetCacheFileName("C:\\CACHE\\FLUSH.EXE");
    setup_.SetCacheFlushCommand("/F");

    slots_.assign(kSlotCount + 1, ConfigEntry{});
    SetSlot(1, "Default", "DEFAULT", "");
    SetSlot(2, "Work with network", "WORK", "");
    SetSlot(3, "A long name", "LONGERNA", "");
    // A deleted configuration: the slot is free, its other fields and its files remain.
    SetSlot(4, "", "OLD", "");

    Put("C:\\TAV\\DEFAULT.A01", kDefaultAutoexec, kDefaultStamp);
    Put("C:\\TAV\\DEFAULT.C01", kDefaultConfig, kDefaultStamp);
    Put("C:\\TAV\\WORK.A02", kWorkAutoexec, kWorkStamp);
    Put("C:\\TAV\\WORK.C02", kWorkConfig, kWorkStamp);
    Put("C:\\TAV\\LONGERNA.A03", "REM A long name / AUTOEXEC.BAT\r\n", kLongStamp);
    Put("C:\\TAV\\LONGERNA.C03", "REM A long name / CONFIG.SYS\r\n", kLongStamp);
    Put("C:\\TAV\\OLD.A04", "REM Old / AUTOEXEC.BAT\r\n", kLongStamp);
    Put("C:\\TAV\\OLD.C04", "REM Old / CONFIG.SYS\r\n", kLongStamp);
    Put("C:\\AUTOEXEC.BAT", kDefaultAutoexec, kDefaultStamp);
    Put("C:\\CONFIG.SYS", kDefaultConfig, kDefaultStamp);
  }

  void TearDown() override {
    tav_.reset();
    host_.reset();
    RemoveScratchDirectory(dir_);
  }

  // A machine of its own for the next case of a table.
  void Fresh() {
    TearDown();
    SetUp();
  }

  void SetSlot(int n, const std::string& description, const std::string& fileName,
               const std::string& password) {
    ConfigEntry& e = slots_[n];
    e.SetDescription(description);
    e.SetFileName(fileName);
    const SlotExtensionPair ext = SlotExtensions(n);
    e.SetAutoexecExt(ext.autoexecExt);
    e.SetConfigExt(ext.configExt);
    e.SetPassword(password);
  }

  void Put(const std::string& path, const std::string& text, const DosStamp& stamp) {
    ASSERT_EQ(host_->Disk().ReplaceFile(path, Bytes(text), &stamp), 0) << path;
  }

  // Writes TAV.CFG and TAV.DAT as they stand in the fixture.
  void WriteStore() {
    DosDisk& disk = host_->Disk();
    ASSERT_EQ(disk.ReplaceFile("C:\\TAV\\TAV.CFG", {setup_.bytes.begin(), setup_.bytes.end()}), 0);
    std::vector<uint8_t> list;
    for (int n = 1; n <= kSlotCount; ++n) {
      list.insert(list.end(), slots_[n].bytes.begin(), slots_[n].bytes.end());
    }
    ASSERT_EQ(disk.ReplaceFile("C:\\TAV\\TAV.DAT", list), 0);
  }

  RunEnd Run(const std::string& tail) {
    WriteStore();
    return RunOnStoredFiles(tail);
  }
  // A whole run on the store files as they stand on the disk now.
  RunEnd RunOnStoredFiles(const std::string& tail) {
    host_->SetCommandTail(tail);
    return CatchRunEnd([this] { RunTav(*tav_); }, host_->Disk());
  }

  std::vector<uint8_t> File(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(host_->Disk().ReadFile(path, &bytes), 0) << path;
    return bytes;
  }
  DosStamp Stamp(const std::string& path) {
    DosStamp stamp;
    EXPECT_EQ(host_->Disk().GetStamp(path, &stamp), 0) << path;
    return stamp;
  }
  SetupRecord StoredSetup() {
    SetupRecord record;
    const std::vector<uint8_t> bytes = File("C:\\TAV\\TAV.CFG");
    EXPECT_EQ(bytes.size(), kSetupRecordSize);
    std::copy_n(bytes.begin(), std::min(bytes.size(), kSetupRecordSize), record.bytes.begin());
    return record;
  }
  void ExpectRootHoldsDefault() {
    EXPECT_EQ(File("C:\\AUTOEXEC.BAT"), Bytes(kDefaultAutoexec));
    EXPECT_EQ(File("C:\\CONFIG.SYS"), Bytes(kDefaultConfig));
  }

  std::string Row(int row) { return RowText(tav_->screen, row); }
  std::string TrimmedRow(int row) { return Trimmed(Row(row)); }
  const TextGrid& Grid() { return tav_->screen.grid; }
  int Pair21() { return Pair(tav_->screen, 21); }

  // Row 9 at each tick of the count-down: the screen at every pause of 1000 ms until the one
  // that shows "Loading TAV...".
  std::vector<std::string> Ticks() {
    std::vector<std::string> ticks;
    for (const WatchedHost::Shot& shot : host_->shots) {
      if (shot.milliseconds != 1000) continue;
      if (Trimmed(GridRow(shot.grid, 11)) == "Loading TAV...") break;
      ticks.push_back(GridRow(shot.grid, 9));
    }
    return ticks;
  }

  std::string dir_;
  std::unique_ptr<WatchedHost> host_;
  std::unique_ptr<Tav> tav_;
  SetupRecord setup_;
  std::vector<ConfigEntry> slots_;
};

std::string TickText(int i) {
  return (i < 10 ? " " : "") + std::to_string(i) + " Seconds to Abort..";
}

// ---- the command-line screen and refused requests -------------------------------------------

TEST_F(CommandLineTest, EmptyTailGoesOnToTheInteractiveStart) {
  const RunEnd out = Run("");
  EXPECT_TRUE(tav_->RunInteractive);
  EXPECT_NE(out.kind, RunEndKind::Restart);
  EXPECT_EQ(StoredSetup().RunCount(), 6u);  // LoadSetup counted the start
  EXPECT_EQ(host_->bells, 0);
}

TEST_F(CommandLineTest, InvalidRequestsAreRefusedOnRowThree) {
  // The request starts at the second character: a tail without the separating blank puts the
  // W of /WORK there.
  for (const std::string tail : {" -X", " WORK", "/WORK", " -", " X/WORK", " T10"}) {
    SCOPED_TRACE(tail);
    Fresh();
    const RunEnd out = Run(tail);
    EXPECT_EQ(out.kind, RunEndKind::Program);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(Row(3), Line("Invalid Parameters. Cannot execute desired command."));
    EXPECT_EQ(Grid().At(3, 1).attr, Pair21());
    EXPECT_EQ(Grid().cursorRow, 5);
    EXPECT_EQ(Grid().cursorColumn, 1);
    EXPECT_EQ(host_->bells, 1);
    EXPECT_FALSE(tav_->RunInteractive);
    EXPECT_EQ(StoredSetup().bytes, setup_.bytes);  // the store is not touched
    ExpectRootHoldsDefault();
  }
}

TEST_F(CommandLineTest, CommandLineScreenShowsTheBannerOverPairTwentyOne) {
  host_->SetStartupCursor(CursorShape{0x26, 7});  // hidden at start
  host_->SetCommandTail(" -X");
  Screen& s = tav_->screen;
  StartScreenLibrary(s);
  StartScreen(s);
  ShowCursor(s);
  WriteAt(s, 20, 5, 0x4E, "left by start-up");
  EXPECT_THROW(HandleCommandLine(*tav_), ProgramEnd);

  EXPECT_EQ(Row(1), CentredLine("Bootvane v2.62"));
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      EXPECT_EQ(Grid().At(row, column).attr, Pair(s, row == 1 ? 0 : 21)) << row << "," << column;
    }
  }
  EXPECT_EQ(TrimmedRow(20), "");
  // The cursor is hidden or visible as it was at start.
  EXPECT_TRUE(Grid().cursor.Hidden());
}

// ---- the count-down ---------------------------------------------------------------------------

TEST_F(CommandLineTest, CountDownLengths) {
  struct Case {
    std::string tail;
    int seconds;
  };
  const std::vector<Case> cases = {
      {" -T10", 10},  {" -T", 15},   {" -T0", 15},  {" -TX", 15},
      {" -T100", 10}, {" -t5", 5},   {" -T 7", 7},  {" -T99", 99},
      {" -T1", 1},    {" -T5X", 15}, {" -T-5", 15}, {" -T7 /WORK", 15},  // "7 " is not a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    Fresh();
    const RunEnd out = Run(c.tail);
    EXPECT_EQ(out.kind, RunEndKind::Program);
    EXPECT_EQ(out.exitCode, 0);

    // Two characters for every count, so the line keeps its place from the first tick to 0.
    std::vector<std::string> expected;
    for (int i = c.seconds; i >= 0; --i) expected.push_back(Line(TickText(i), 30));
    EXPECT_EQ(Ticks(), expected);
    // At every tick the cursor stands right after the count.
    for (const WatchedHost::Shot& shot : host_->shots) {
      EXPECT_EQ(shot.grid.cursorRow, 9);
      EXPECT_EQ(shot.grid.cursorColumn, 30 + static_cast<int>(TickText(0).size()));
    }
    EXPECT_EQ(host_->pauses, std::vector<int>(c.seconds + 1, 1000));

    EXPECT_EQ(Row(10), Line("TAV Aborted."));
    EXPECT_EQ(Grid().cursorRow, 12);
    EXPECT_EQ(Grid().cursorColumn, 1);
    EXPECT_EQ(Row(3), CentredLine("Delayed Timer Activated. "));
    EXPECT_EQ(Row(5), CentredLine("Press <ENTER> To Load TAV..."));
    EXPECT_EQ(Row(7), CentredLine("Press <SPACEBAR> to Abort..."));
    EXPECT_FALSE(tav_->RunInteractive);
    EXPECT_EQ(host_->bells, 0);
    EXPECT_EQ(StoredSetup().bytes, setup_.bytes);
  }
}

TEST_F(CommandLineTest, CountDownAnswers) {
  struct Case {
    std::string name;
    std::function<void(VirtualHost&)> script;
    int ticks;     // ticks shown before the end
    bool entered;  // Enter: on into the interactive start
    size_t keysLeft;
    size_t keysRead = 0;
  };
  const std::vector<Case> cases = {
      {"a letter changes nothing", [](VirtualHost& h) { h.PushKeys("a"); }, 6, false, 0},
      {"Esc and F1 change nothing",
       [](VirtualHost& h) {
         h.PushKey(Ordinary(27));
         h.PushNoKey();
         h.PushKey(Extended(scan::kF1));
       },
       6, false, 0},
      {"the space bar at the second tick",
       [](VirtualHost& h) {
         h.PushNoKey();
         h.PushKeys(" ");
       },
       2, false, 0},
      {"Enter at the third tick",
       [](VirtualHost& h) {
         h.PushNoKey(2);
         h.PushKeys("\r");
       },
       3, true, 0, 1},
      // The tick for 0 is answered like any other.
      {"Enter at the last tick",
       [](VirtualHost& h) {
         h.PushNoKey(5);
         h.PushKeys("\r");
       },
       6, true, 0, 1},
      // One key a tick: the letter takes the first, Enter the second.
      {"a letter, then Enter", [](VirtualHost& h) { h.PushKeys("q\r"); }, 2, true, 0, 2},
      // Every tick answered by another key: the count-down runs out all the same.
      {"every tick answered", [](VirtualHost& h) { h.PushKeys("abcdef"); }, 6, false, 0},
      {"more keys than ticks", [](VirtualHost& h) { h.PushKeys("abcdefgh"); }, 6, false, 2},
  };
  auto milliseconds = [](const DosDateTime& t) {
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.hundredths * 10;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.script(*host_);
    const int started = milliseconds(host_->Now());
    const RunEnd out = Run(" -T5");
    EXPECT_EQ(Ticks().size(), static_cast<size_t>(c.ticks));
    // Each tick lasts its second: the key test after it does not wait. Enter adds the second
    // of "Loading TAV...".
    EXPECT_EQ(milliseconds(host_->Now()) - started, (c.ticks + (c.entered ? 1 : 0)) * 1000);
    EXPECT_EQ(host_->KeysLeft(), c.keysLeft);
    EXPECT_EQ(tav_->RunInteractive, c.entered);
    if (c.entered) {
      // "Loading TAV..." for a second, then the installation check and the interactive start,
      // which counts the start.
      // The shots: a pause per tick, a key read for each key, then the second of loading.
      const size_t loading = c.ticks + c.keysRead;
      ASSERT_GT(host_->shots.size(), loading);
      EXPECT_EQ(host_->shots[loading - 1].milliseconds, -1);
      EXPECT_EQ(host_->shots[loading].milliseconds, 1000);
      EXPECT_EQ(GridRow(host_->shots[loading].grid, 11), CentredLine("Loading TAV..."));
      EXPECT_EQ(StoredSetup().RunCount(), 6u);
      EXPECT_NE(out.kind, RunEndKind::Restart);
      EXPECT_NE(out.kind, RunEndKind::RuntimeError);
    } else {
      EXPECT_EQ(out.kind, RunEndKind::Program);
      EXPECT_EQ(out.exitCode, 0);
      EXPECT_EQ(Row(10), Line("TAV Aborted."));
      EXPECT_EQ(Grid().cursorRow, 12);
      EXPECT_EQ(Grid().cursorColumn, 1);
      EXPECT_EQ(StoredSetup().bytes, setup_.bytes);
    }
  }
}

TEST_F(CommandLineTest, EnterPutsBackTheScreenOfTheStart) {
  // HandleCommandLine alone, so the screen can be seen as it returns.
  host_->SetCommandTail(" -T10");
  Screen& s = tav_->screen;
  StartScreenLibrary(s);
  StartScreen(s);
  WriteAt(s, 12, 7, 0x4E, "left by start-up");
  const TextGrid before = s.grid;
  host_->PushNoKey(2);
  host_->PushKeys("\r");

  HandleCommandLine(*tav_);

  EXPECT_TRUE(tav_->RunInteractive);
  EXPECT_EQ(s.grid.cells, before.cells);
  EXPECT_EQ(host_->pauses, (std::vector<int>{1000, 1000, 1000, 1000}));
}

// ---- "/": finding the configuration -----------------------------------------------------------

TEST_F(CommandLineTest, NamedRequests) {
  struct Case {
    std::string tail;
    std::string name;  // as shown on row 4
    bool found;
    std::string slotFile;  // the stored pair copied, when found
  };
  const std::vector<Case> cases = {
      {" /WORK", "WORK", true, "WORK.?02"},
      {" /work", "WORK", true, "WORK.?02"},
      {" /A/WORK", "WORK", true, "WORK.?02"},
      {" /LONGERNAME", "LONGERNA", true, "LONGERNA.?03"},
      {" /NOSUCH", "NOSUCH", false, ""},
      // A deleted configuration keeps its file name in its free slot and its files: it is
      // not found by it.
      {" /OLD", "OLD", false, ""},
      {" /", "", false, ""},
      {" /WORK EXTRA", "WORK EXT", false, ""},
      {" /..\\..\\X", "..\\..\\X", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    Fresh();
    const RunEnd out = Run(c.tail);
    EXPECT_EQ(Row(4), Line("Selected Configuration: " + c.name));
    EXPECT_FALSE(tav_->RunInteractive);
    EXPECT_FALSE(tav_->store.isOpen);
    if (c.found) {
      EXPECT_EQ(out.kind, RunEndKind::Restart);
      std::string autoexec = c.slotFile, config = c.slotFile;
      autoexec.replace(autoexec.find('?'), 1, "A");
      config.replace(config.find('?'), 1, "C");
      EXPECT_EQ(File("C:\\AUTOEXEC.BAT"), File("C:\\TAV\\" + autoexec));
      EXPECT_EQ(File("C:\\CONFIG.SYS"), File("C:\\TAV\\" + config));
      EXPECT_EQ(host_->bells, 0);
    } else {
      EXPECT_EQ(out.kind, RunEndKind::Program);
      EXPECT_EQ(out.exitCode, 0);
      const std::string message = "Invalid Parameter. " + c.name + " - Configuration Not Found.";
      EXPECT_EQ(Row(6), Line(message));
      EXPECT_EQ(Grid().cursorRow, 8);
      EXPECT_EQ(Grid().cursorColumn, 1);
      EXPECT_EQ(host_->bells, 1);
      ExpectRootHoldsDefault();
      EXPECT_EQ(StoredSetup().bytes, setup_.bytes);
    }
  }
}

TEST_F(CommandLineTest, NotInstalledWhenTheSetupFileIsMissing) {
  WriteStore();
  ASSERT_EQ(host_->Disk().Delete("C:\\TAV\\TAV.CFG"), 0);
  const RunEnd out = RunOnStoredFiles(" /WORK");
  EXPECT_EQ(out.kind, RunEndKind::Program);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(Row(3), Line("Bootvane v2.62 Has Not Been Installed."));
  EXPECT_EQ(Grid().At(3, 1).attr, Pair21());
  EXPECT_EQ(Row(4), Line("Type INSTALL \xAE\xD9 To Begin Installation."));
  EXPECT_EQ(Grid().cursorRow, 6);
  EXPECT_EQ(Grid().cursorColumn, 1);
  EXPECT_EQ(host_->bells, 1);
  ExpectRootHoldsDefault();
}

// ---- "/": the activation ----------------------------------------------------------------------

TEST_F(CommandLineTest, ActivationCopiesThePairAndRecordsItAsActive) {
  const std::vector<uint8_t> listBefore = [&] {
    WriteStore();
    return File("C:\\TAV\\TAV.DAT");
  }();
  const RunEnd out = Run(" /WORK");
  ASSERT_EQ(out.kind, RunEndKind::Restart);
  EXPECT_FALSE(out.cold);

  EXPECT_EQ(File("C:\\AUTOEXEC.BAT"), Bytes(kWorkAutoexec));
  EXPECT_EQ(File("C:\\CONFIG.SYS"), Bytes(kWorkConfig));
  EXPECT_TRUE(Stamp("C:\\AUTOEXEC.BAT").SameDosStamp(kWorkStamp));
  EXPECT_TRUE(Stamp("C:\\CONFIG.SYS").SameDosStamp(kWorkStamp));

  // The three active fields and nothing else; RunCount stays, the list is not written.
  SetupRecord expected = setup_;
  expected.SetActiveDescription("Work with network");
  expected.SetActiveAutoexecExt("A02");
  expected.SetActiveConfigExt("C02");
  EXPECT_EQ(StoredSetup().bytes, expected.bytes);
  EXPECT_EQ(StoredSetup().RunCount(), 5u);
  EXPECT_EQ(File("C:\\TAV\\TAV.DAT"), listBefore);

  EXPECT_EQ(Row(4), Line("Selected Configuration: WORK"));
  EXPECT_EQ(Row(6), Line("Copying C:\\TAV\\WORK.A02 to C:\\AUTOEXEC.BAT"));
  EXPECT_EQ(Row(7), Line("Copying C:\\TAV\\WORK.C02 to C:\\CONFIG.SYS"));
  // UsingCache "N": a second's pause, then the restart with the screen as it was.
  EXPECT_EQ(host_->pauses, std::vector<int>{1000});
  EXPECT_TRUE(host_->programStarts.empty());
  EXPECT_FALSE(tav_->store.isOpen);
}

TEST_F(CommandLineTest, ActivationKeepsTheRootReadOnlyWhenAsked) {
  setup_.SetRootReadOnly("Y");
  ASSERT_EQ(host_->Disk().SetReadOnlyAlone("C:\\AUTOEXEC.BAT"), 0);
  ASSERT_EQ(host_->Disk().SetReadOnlyAlone("C:\\CONFIG.SYS"), 0);
  const RunEnd out = Run(" /WORK");
  ASSERT_EQ(out.kind, RunEndKind::Restart);
  EXPECT_EQ(File("C:\\AUTOEXEC.BAT"), Bytes(kWorkAutoexec));
  uint8_t attributes = 0;
  ASSERT_EQ(host_->Disk().GetAttributes("C:\\AUTOEXEC.BAT", &attributes), 0);
  EXPECT_TRUE(attributes & attr::kReadOnly);
  ASSERT_EQ(host_->Disk().GetAttributes("C:\\CONFIG.SYS", &attributes), 0);
  EXPECT_TRUE(attributes & attr::kReadOnly);
}

TEST_F(CommandLineTest, ActivationWithACacheWaitsTwoSecondsBeforeTheFlush) {
  setup_.SetUsingCache("Y");
  setup_.SetCacheFlushCommand("NONE");
  setup_.SetRebootMode("C");
  const RunEnd out = Run(" /WORK");
  ASSERT_EQ(out.kind, RunEndKind::Restart);
  EXPECT_TRUE(out.cold);
  EXPECT_EQ(host_->pauses, (std::vector<int>{2000, 1000, 1000, 1000}));
  EXPECT_EQ(TrimmedRow(1), "Disk Cache Buffer Delay");
}

TEST_F(CommandLineTest, RootChangedBehindTavsBack) {
  struct Case {
    std::string name;
    bool editAutoexec, editConfig, removeConfig;
    std::vector<std::pair<int, std::string>> lines;  // row, text
    int cursorRow;
  };
  const std::string autoexecLine = "C:\\TAV\\DEFAULT.A01 Does Not Match C:\\AUTOEXEC.BAT";
  const std::string configLine = "C:\\TAV\\DEFAULT.C01 Does Not Match C:\\CONFIG.SYS";
  const std::string correct = "Type TAV \xAE\xD9 To Correct Problem.";
  const std::vector<Case> cases = {
      {"AUTOEXEC.BAT edited", true, false, false, {{6, autoexecLine}, {7, correct}}, 9},
      {"CONFIG.SYS edited", false, true, false, {{6, configLine}, {7, correct}}, 9},
      {"CONFIG.SYS missing", false, false, true, {{6, configLine}, {7, correct}}, 9},
      {"both edited", true, true, false, {{6, autoexecLine}, {7, configLine}, {9, correct}}, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Same size, saved later: the stamp tells.
    if (c.editAutoexec) Put("C:\\AUTOEXEC.BAT", kDefaultAutoexec, kHandEditStamp);
    if (c.editConfig) Put("C:\\CONFIG.SYS", kDefaultConfig, kHandEditStamp);
    if (c.removeConfig) {
      ASSERT_EQ(host_->Disk().Delete("C:\\CONFIG.SYS"), 0);
    }
    const RunEnd out = Run(" /WORK");
    EXPECT_EQ(out.kind, RunEndKind::Program);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(Row(4), Line("Selected Configuration: WORK"));
    for (const auto& [row, text] : c.lines) EXPECT_EQ(Row(row), Line(text)) << row;
    for (int row = 5; row <= kScreenRows; ++row) {
      bool expected = false;
      for (const auto& line : c.lines) expected = expected || line.first == row;
      if (!expected) {
        EXPECT_EQ(TrimmedRow(row), "") << row;
      }
    }
    EXPECT_EQ(Grid().cursorRow, c.cursorRow);
    EXPECT_EQ(Grid().cursorColumn, 1);
    EXPECT_EQ(host_->bells, 1);
    // Nothing is copied and nothing recorded.
    EXPECT_EQ(File("C:\\AUTOEXEC.BAT"), Bytes(kDefaultAutoexec));
    if (!c.removeConfig) {
      EXPECT_EQ(File("C:\\CONFIG.SYS"), Bytes(kDefaultConfig));
    }
    EXPECT_EQ(StoredSetup().bytes, setup_.bytes);
    EXPECT_FALSE(tav_->store.isOpen);
  }
}

TEST_F(CommandLineTest, ActiveConfigurationDeletedFromTheList) {
  // The active configuration's slot is free now: nothing to compare with, so root files that
  // hold something else entirely do not stop the copy.
  setup_.SetActiveDescription("Old");
  setup_.SetActiveAutoexecExt("A04");
  setup_.SetActiveConfigExt("C04");
  Put("C:\\AUTOEXEC.BAT", "edited by hand\r\n", kHandEditStamp);
  Put("C:\\CONFIG.SYS", "edited by hand\r\n", kHandEditStamp);
  const RunEnd out = Run(" /WORK");
  ASSERT_EQ(out.kind, RunEndKind::Restart);
  EXPECT_EQ(File("C:\\AUTOEXEC.BAT"), Bytes(kWorkAutoexec));
  EXPECT_EQ(File("C:\\CONFIG.SYS"), Bytes(kWorkConfig));
  EXPECT_EQ(StoredSetup().ActiveDescription(), "Work with network");
  EXPECT_EQ(host_->bells, 0);
}

TEST_F(CommandLineTest, MissingStoredFileEndsWithTheRuntimeErrorReport) {
  // Either part missing: the error comes before anything is copied, so the root files never
  // hold half of one configuration and half of another.
  for (const std::string missing : {"C:\\TAV\\WORK.A02", "C:\\TAV\\WORK.C02"}) {
    SCOPED_TRACE(missing);
    Fresh();
    ASSERT_EQ(host_->Disk().Delete(missing), 0);
    const RunEnd out = Run(" /WORK");
    EXPECT_EQ(out.kind, RunEndKind::RuntimeError);
    EXPECT_EQ(out.exitCode, kFileNotFound);
    ExpectRootHoldsDefault();
    EXPECT_EQ(StoredSetup().bytes, setup_.bytes);  // not recorded as active
  }
}

TEST_F(CommandLineTest, Passwords) {
  struct Case {
    std::string name;
    std::string keys;
    bool accepted;
    int bells;
  };
  const std::vector<Case> cases = {
      {"typed right", "Secret\r", true, 0},
      {"wrong case", "SECRET\r", false, 2},  // the dialog's bell and the refusal's
      {"Esc", "Sec\x1b", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetSlot(2, "Work with network", "WORK", "Secret");
    host_->PushKeys(c.keys);
    const RunEnd out = Run(" /WORK");
    EXPECT_EQ(host_->KeysLeft(), 0u);
    EXPECT_EQ(host_->bells, c.bells);
    // The dialog was shown while the keys were read, with stars only.
    const WatchedHost::Shot* lastRead = nullptr;
    for (const WatchedHost::Shot& shot : host_->shots) {
      if (shot.milliseconds == -1) lastRead = &shot;
    }
    ASSERT_NE(lastRead, nullptr);
    const TextGrid& asking = lastRead->grid;
    EXPECT_EQ(Trimmed(GridRow(asking, 10)), "Configuration Password");
    EXPECT_EQ(GridRow(asking, 12).find("Secret"), std::string::npos);
    EXPECT_EQ(GridRow(asking, 12).find("SECRET"), std::string::npos);
    if (c.accepted) {
      EXPECT_EQ(out.kind, RunEndKind::Restart);
      EXPECT_EQ(File("C:\\AUTOEXEC.BAT"), Bytes(kWorkAutoexec));
      EXPECT_EQ(StoredSetup().ActiveDescription(), "Work with network");
      EXPECT_EQ(TrimmedRow(9), "");
    } else {
      EXPECT_EQ(out.kind, RunEndKind::Program);
      EXPECT_EQ(out.exitCode, 0);
      const std::string message = "Incorrect Password - Cannot Execute Selected Configuration.";
      EXPECT_EQ(Row(9), CentredLine(message));
      EXPECT_EQ(Grid().At(9, CentredColumn(message)).attr, Pair21());
      EXPECT_FALSE(Grid().cursor.Hidden());
      // The dialog is gone, nothing was copied.
      EXPECT_EQ(TrimmedRow(10), "");
      ExpectRootHoldsDefault();
      EXPECT_EQ(StoredSetup().bytes, setup_.bytes);
    }
  }
}

}  // namespace
}  // namespace bv
