// The end of an activation on the virtual machine: the store of C:\TAV open, a screen left by
// the caller, and FlushAndRestart called as the command loop and the command line call it.
#include "activate/flush_restart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "activate/tav.h"
#include "host/disk/scratch_directory.h"
#include "host/process/program_end.h"
#include "host/virtual_host.h"
#include "screen/screen.h"
#include "store/store.h"
#include "tests/fixtures/grid_text_fixture.h"
#include "tests/fixtures/watched_host_fixture.h"

namespace bv {
namespace {

struct Outcome {
  bool restarted = false;
  bool cold = false;
};

class FlushRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-flush");
    std::filesystem::create_directory(dir_ + "/TAV");
    host_ = std::make_unique<WatchedHost>("C=" + dir_, dir_ + "/TAV");
    tav_ = std::make_unique<Tav>(*host_);

    setup_.SetBootDrive("C:\\");
    setup_.SetHomeDirectory("C:\\TAV");
    setup_.SetRebootMode("W");
    setup_.SetRunCount(3);
    setup_.SetRootReadOnly("N");
    setup_.SetUsingCache("N");
    setup_.SetCacheFileName("C:\\CACHE\\FLUSH.EXE");
    setup_.SetCacheFlushCommand("/F /Q");
  }
  void TearDown() override {
    tav_.reset();
    host_.reset();
    RemoveScratchDirectory(dir_);
  }
  void Fresh() {
    TearDown();
    SetUp();
  }

  // The store written and opened, and a screen as a caller leaves it.
  void Start() {
    DosDisk& disk = host_->Disk();
    ASSERT_EQ(disk.ReplaceFile("C:\\TAV\\TAV.CFG", {setup_.bytes.begin(), setup_.bytes.end()}), 0);
    ASSERT_EQ(disk.ReplaceFile("C:\\TAV\\TAV.DAT",
                               std::vector<uint8_t>(kSlotCount * kConfigEntrySize, 0)),
              0);
    Screen& s = tav_->screen;
    StartScreenLibrary(s);
    StartScreen(s);
    PaintBackdrop(s);
    WriteAt(s, 12, 20, 0x1E, "Copied: Work with network");
    OpenStore(tav_->store);
    before_ = s.grid;
  }

  Outcome Flush() {
    Outcome out;
    try {
      FlushAndRestart(*tav_);
    } catch (const RestartRequest& r) {
      out.restarted = true;
      out.cold = r.cold;
    }
    return out;
  }

  std::string Row(int row) { return RowText(tav_->screen, row); }
  int Pair(int k) { return bv::Pair(tav_->screen, k); }

  std::string dir_;
  std::unique_ptr<WatchedHost> host_;
  std::unique_ptr<Tav> tav_;
  SetupRecord setup_;
  TextGrid before_;
};

TEST_F(FlushRestartTest, RebootModes) {
  struct Case {
    std::string mode;
    bool cold;
    std::string usingCache;  // only a capital Y flushes
  };
  const std::vector<Case> cases = {
      {"C", true, "N"}, {"c", false, "y"}, {"W", false, ""}, {"", false, " "}};
  for (const Case& c : cases) {
    SCOPED_TRACE("RebootMode \"" + c.mode + "\", UsingCache \"" + c.usingCache + "\"");
    Fresh();
    setup_.SetRebootMode(c.mode);
    setup_.SetUsingCache(c.usingCache);
    Start();
    const Outcome out = Flush();
    EXPECT_TRUE(out.restarted);
    EXPECT_EQ(out.cold, c.cold);
    // No cache: the restart comes at once and the screen keeps what the caller left on it.
    EXPECT_EQ(tav_->screen.grid.cells, before_.cells);
    EXPECT_TRUE(host_->pauses.empty());
    EXPECT_TRUE(host_->programStarts.empty());
    EXPECT_FALSE(tav_->store.isOpen);
  }
}

TEST_F(FlushRestartTest, TheRecordIsReadAfreshBeforeTheRestart) {
  // The record in memory says warm and no cache; the file, written since, says cold.
  Start();
  SetupRecord onDisk = setup_;
  onDisk.SetRebootMode("C");
  ASSERT_EQ(
      host_->Disk().ReplaceFile("C:\\TAV\\TAV.CFG", {onDisk.bytes.begin(), onDisk.bytes.end()}), 0);
  EXPECT_TRUE(Flush().cold);
}

TEST_F(FlushRestartTest, BufferDelayCountsThreeSecondsWithoutRunningAnything) {
  setup_.SetUsingCache("Y");
  setup_.SetCacheFlushCommand("NONE");
  Start();
  const Outcome out = Flush();
  EXPECT_TRUE(out.restarted);
  EXPECT_FALSE(out.cold);
  EXPECT_TRUE(host_->programStarts.empty());
  ASSERT_EQ(host_->shots.size(), 3u);
  const char* counts[] = {"Reboot in 3 Seconds", "Reboot in 2 Seconds", "Reboot in 1 Seconds"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(host_->shots[i].milliseconds, 1000);
    EXPECT_EQ(GridRow(host_->shots[i].grid, 8), CentredLine(counts[i])) << i;
  }
  EXPECT_EQ(Row(1), CentredLine("Disk Cache Buffer Delay"));
  EXPECT_EQ(Row(5), CentredLine("Buffer Delay In Progress"));
  EXPECT_EQ(Row(6), CentredLine("Please Stand By"));
  for (int column = 1; column <= kScreenColumns; ++column) {
    EXPECT_EQ(tav_->screen.grid.At(1, column).attr, Pair(9)) << column;
    EXPECT_EQ(tav_->screen.grid.At(8, column).attr, Pair(21)) << column;
  }
  for (int row : {2, 3, 4, 7, 9, 12, 25}) EXPECT_EQ(Row(row), kBlankLine) << row;
}

TEST_F(FlushRestartTest, CacheProgramRunsByItsPathWithTheFlushCommand) {
  // Only the exact text "NONE" means no program; small letters are a tail like any other.
  for (const std::string command : {"/F /Q", "none", ""}) {
    SCOPED_TRACE("CacheFlushCommand \"" + command + "\"");
    Fresh();
    setup_.SetUsingCache("Y");
    setup_.SetCacheFlushCommand(command);
    setup_.SetRebootMode("C");
    Start();
    bool storeOpenWhileRunning = true;
    TextGrid whileRunning;
    host_->whileProgramRuns = [&] {
      storeOpenWhileRunning = tav_->store.isOpen;
      whileRunning = tav_->screen.grid;
      // A DOS program writes into the same screen; what it leaves must be wiped.
      WriteAt(tav_->screen, 5, 1, 0x07, "SMARTDRV flushing buffers... done");
      WriteAt(tav_->screen, 25, 1, 0x07, "C:\\>");
    };
    const Outcome out = Flush();
    EXPECT_TRUE(out.restarted);
    EXPECT_TRUE(out.cold);
    ASSERT_EQ(host_->programStarts.size(), 1u);
    EXPECT_EQ(host_->programStarts[0].dosPath, "C:\\CACHE\\FLUSH.EXE");
    EXPECT_EQ(host_->programStarts[0].tail, command);
    EXPECT_FALSE(storeOpenWhileRunning);

    // While it runs: the title, and the cursor on row 5 where its output begins.
    EXPECT_EQ(GridRow(whileRunning, 1), CentredLine("Sending Disk Cache Flush Buffer Command"));
    EXPECT_EQ(whileRunning.cursorRow, 5);
    EXPECT_EQ(whileRunning.cursorColumn, 1);
    for (int row = 2; row <= kScreenRows; ++row) EXPECT_EQ(GridRow(whileRunning, row), kBlankLine);

    // Afterwards the flushed screen for two seconds.
    EXPECT_EQ(host_->pauses, std::vector<int>{2000});
    EXPECT_EQ(Row(5), CentredLine("Disk Cache Buffer Flushed"));
    EXPECT_EQ(Row(6), CentredLine("Computer Reboot In Progress"));
    EXPECT_EQ(Row(7), CentredLine("Please Stand By"));
    EXPECT_EQ(Row(1), CentredLine("Sending Disk Cache Flush Buffer Command"));
    for (int column = 1; column <= kScreenColumns; ++column) {
      EXPECT_EQ(tav_->screen.grid.At(1, column).attr, Pair(9)) << column;
    }
    for (int row = 2; row <= kScreenRows; ++row) {
      if (row < 5 || row > 7) {
        EXPECT_EQ(Row(row), kBlankLine) << row;
      }
      for (int column = 1; column <= kScreenColumns; ++column) {
        EXPECT_EQ(tav_->screen.grid.At(row, column).attr, Pair(21)) << row << "," << column;
      }
    }
    EXPECT_EQ(host_->bells, 0);
  }
}

TEST_F(FlushRestartTest, CacheProgramThatCannotStart) {
  struct Case {
    int code;
    std::string line6;  // blank when the code has no text
  };
  const std::vector<Case> cases = {
      {2, CentredLine("DOS Error #2 - File Not Found.")},
      {8, CentredLine("DOS Error #8 - Not Enough Memory.")},
      {10, CentredLine("DOS Error #10 - Invalid Environment.")},
      {11, CentredLine("DOS Error #11 - Invalid Format.")},
      {5, kBlankLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Fresh();
    setup_.SetUsingCache("Y");
    Start();
    host_->SetProgramResult(c.code);
    // Only Enter goes on: a letter, F12 and Ctrl-C (keys that set no command code and so
    // keep the letter's), Esc, the space bar and F1 are read and ignored.
    host_->PushKeys("x");
    host_->PushKey(Extended(scan::kF12));
    host_->PushKey(Ordinary(3));
    host_->PushKeys("\x1b ");
    host_->PushKey(Extended(scan::kF1));
    host_->PushKeys("\r");
    const Outcome out = Flush();
    EXPECT_TRUE(out.restarted);
    EXPECT_FALSE(out.cold);
    EXPECT_EQ(host_->KeysLeft(), 0u);
    EXPECT_EQ(host_->bells, 1);

    // Each of the seven key reads waited on the error screen.
    ASSERT_EQ(host_->shots.size(), 7u);
    for (const WatchedHost::Shot& shot : host_->shots) {
      EXPECT_EQ(shot.milliseconds, -1);
      EXPECT_EQ(GridRow(shot.grid, 1), CentredLine("Sending Disk Cache Flush Buffer Command"));
      EXPECT_EQ(GridRow(shot.grid, 5), CentredLine("Error In Flushing Cache"));
      EXPECT_EQ(GridRow(shot.grid, 6), c.line6);
      EXPECT_EQ(GridRow(shot.grid, 8), CentredLine("Press ENTER to Reboot Computer"));
      EXPECT_EQ(shot.grid.At(8, 1).attr, Pair(21));
    }
    // The caller's screen is put back before the restart.
    EXPECT_EQ(tav_->screen.grid.cells, before_.cells);
  }
}

TEST_F(FlushRestartTest, StoreNotOpenEndsWithTheRuntimeErrorReport) {
  Start();
  CloseStore(tav_->store);
  try {
    FlushAndRestart(*tav_);
    ADD_FAILURE() << "returned";
  } catch (const RuntimeFailure& f) {
    EXPECT_EQ(f.number, kFileNotOpen);
  } catch (const RestartRequest&) {
    ADD_FAILURE() << "restarted without its setup record";
  }
}

}  // namespace
}  // namespace bv
