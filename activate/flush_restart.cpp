#include "activate/flush_restart.h"

#include <string>

#include "activate/start_failure_text.h"
#include "host/process/program_end.h"
#include "program/status_numbers.h"
#include "screen/command_input.h"
#include "screen/screen.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kTitlePair = 9;
constexpr int kScreenPair = 21;

// No flush command: the cache gets three seconds to write its buffers on its own.
void BufferDelay(Screen& s) {
  WriteCentred(s, 1, 1, kScreenColumns, Pair(s, kTitlePair), "Disk Cache Buffer Delay");
  WriteCentred(s, 5, 1, kScreenColumns, Pair(s, kScreenPair), "Buffer Delay In Progress");
  WriteCentred(s, 6, 1, kScreenColumns, Pair(s, kScreenPair), "Please Stand By");
  for (int n = 3; n >= 1; --n) {
    WriteCentred(s, 8, 1, kScreenColumns, Pair(s, kScreenPair),
                 "Reboot in " + std::to_string(n) + " Seconds");
    s.host.Pause(1000);
  }
}

// The cache program could not be started: the user is told why and restarts with Enter, so
// that a cache left unflushed is noticed before the machine goes down.
void ReportFlushFailure(Screen& s, int code, const RegionBuffer& saved) {
  s.host.Bell();
  WriteCentred(s, 5, 1, kScreenColumns, Pair(s, kScreenPair), "Error In Flushing Cache");
  if (const char* text = StartFailureText(code)) {
    WriteCentred(s, 6, 1, kScreenColumns, kKeepAttr, "DOS Error #" + std::to_string(code) + text);
  }
  WriteCentred(s, 8, 1, kScreenColumns, Pair(s, kScreenPair), "Press ENTER to Reboot Computer");
  do {
    ReadCommand(s);
  } while (s.CommandCode != cmd::kEnter);
  RestoreRegion(s, 1, 1, kScreenRows, kScreenColumns, saved);
}

void RunCacheProgram(Tav& tav, const RegionBuffer& saved,
                     const std::function<void(int dosError)>& flushFailed) {
  Screen& s = tav.screen;
  const SetupRecord& setup = tav.store.setup;
  WriteCentred(s, 1, 1, kScreenColumns, Pair(s, kTitlePair),
               "Sending Disk Cache Flush Buffer Command");
  // Whatever the cache program writes appears from row 5 on, under the title: the terminal
  // is brought up to date before the program gets it.
  PlaceCursor(s, 5, 1);
  tav.host.ShowScreen();
  // The program is started by its own path with the flush command as its tail; no command
  // processor and no PATH search are involved.
  const int result = tav.host.RunProgram(setup.CacheFileName(), setup.CacheFlushCommand());
  if (result != kDosOk) {
    if (flushFailed) {
      flushFailed(result);
    } else {
      ReportFlushFailure(s, result, saved);
    }
    return;
  }
  FillRegion(s, 2, 1, kScreenRows - 1, kScreenColumns, Pair(s, kScreenPair), ' ');
  WriteCentred(s, 5, 1, kScreenColumns, Pair(s, kScreenPair), "Disk Cache Buffer Flushed");
  WriteCentred(s, 6, 1, kScreenColumns, Pair(s, kScreenPair), "Computer Reboot In Progress");
  WriteCentred(s, 7, 1, kScreenColumns, Pair(s, kScreenPair), "Please Stand By");
  tav.host.Pause(2000);
}

}  // namespace

void FlushAndRestart(Tav& tav, const std::function<void(int dosError)>& flushFailed) {
  // Both store files are closed before anything runs, so neither the cache program nor the
  // restart can find them open.
  ReadSetupRecord(tav.store);
  CloseStore(tav.store);
  const SetupRecord& setup = tav.store.setup;

  if (setup.UsingCache() == "Y") {
    Screen& s = tav.screen;
    RegionBuffer saved;
    SaveRegion(s, 1, 1, kScreenRows, kScreenColumns, saved);
    FillRegion(s, 1, 1, kScreenRows, kScreenColumns, Pair(s, kScreenPair), ' ');
    FillRegion(s, 1, 1, 1, kScreenColumns, Pair(s, kTitlePair), ' ');
    if (setup.CacheFlushCommand() == "NONE") {
      BufferDelay(s);
    } else {
      RunCacheProgram(tav, saved, flushFailed);
    }
  }
  RestartComputer(tav, setup.RebootMode());
}

// The host cannot restart the machine itself: it ends the program and reports the kind of
// restart (an exit status, or the program named to do it).
void RestartComputer(Tav&, const std::string& mode) { throw RestartRequest{mode == "C"}; }

}  // namespace bv
