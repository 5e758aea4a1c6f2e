/*
 * Checks the virtual DOS machine through the calls that a program and a test make on it. Each test
 * loads a key script or sets the clock, calls the host as a program would, then reads back the
 * clock, the recorded pauses and starts, or the first screen shown. The script and the clock are
 * tied together, since a "no key yet" step costs virtual time while a waiting key costs none, so
 * most key tests check both. The fixture builds a new host for each test, so no script, clock or
 * record carries over.
 */
#include "host/virtual_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "host/disk/scratch_directory.h"

namespace bv {
namespace {

// Each test gets its own directory as drive C:.
class VirtualHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One scratch directory serves both as drive C: and as the host's working directory, which is
    // why the program starts in the root of C:.
    dir_ = MakeScratchDirectory("bv-vhost");
    host_ = std::make_unique<VirtualHost>("C=" + dir_, dir_);
  }
  void TearDown() override {
    // The host goes first, so that it never outlives the directory its drive C: stands on.
    host_.reset();
    RemoveScratchDirectory(dir_);
  }
  // Milliseconds since midnight, so 09:00 gives 9 * 3600000. The date is left out: two readings
  // compare only within one day, and in steps of 10 ms.
  int64_t ClockMs() {
    DosDateTime t = host_->Now();
    return ((static_cast<int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 +
           t.hundredths * 10;
  }
  std::string dir_;
  std::unique_ptr<VirtualHost> host_;
};

TEST_F(VirtualHostTest, ScriptedKeysAndNoKeySteps) {
  host_->SetClock(DosDateTime{1992, 1, 3, 9, 0, 0, 0});
  host_->PushNoKey(2);
  host_->PushKey(Extended(scan::kF1));
  host_->PushKeys("ab");
  host_->PushNoKey();
  // F1, 'a' and 'b' count; the three "no key" steps around them do not.
  EXPECT_EQ(host_->KeysLeft(), 3u);

  EXPECT_FALSE(host_->KeyWaiting());
  EXPECT_FALSE(host_->KeyWaiting());
  EXPECT_EQ(ClockMs(), 9 * 3600000 + 100);
  // A waiting key is not consumed by the test; the clock stands still meanwhile.
  EXPECT_TRUE(host_->KeyWaiting());
  EXPECT_TRUE(host_->KeyWaiting());
  EXPECT_EQ(ClockMs(), 9 * 3600000 + 100);
  EXPECT_EQ(host_->ReadKey(), Extended(scan::kF1));
  EXPECT_EQ(host_->ReadKey(), Ordinary('a'));
  EXPECT_EQ(host_->KeysLeft(), 1u);
  EXPECT_EQ(host_->ReadKey(), Ordinary('b'));
  EXPECT_EQ(host_->KeysLeft(), 0u);
  EXPECT_FALSE(host_->KeyWaiting());  // the last "no key" step
  EXPECT_EQ(ClockMs(), 9 * 3600000 + 150);
}

// A key wait with a deadline that finds a "no key yet" step lasts its whole time; one that
// finds a key takes none. Only a wait that may last shows the screen.
TEST_F(VirtualHostTest, KeyWaitWithADeadline) {
  TextGrid grid;
  grid.At(1, 1).ch = 'A';
  host_->AttachGrid(&grid);
  host_->SetClock(DosDateTime{1992, 1, 3, 9, 0, 0, 0});
  host_->PushNoKey(2);
  host_->PushKey(Ordinary('k'));
  // A deadline of 0 still uses up one of the two "no key" steps, but adds no time and leaves
  // firstShown empty.
  EXPECT_FALSE(host_->KeyWaitingWithin(0));
  EXPECT_EQ(ClockMs(), 9 * 3600000);
  EXPECT_FALSE(host_->firstShown.has_value());
  // The changed letter tells which wait took the snapshot: 'A' would mean the wait of 0 ms had.
  grid.At(1, 1).ch = 'B';
  EXPECT_FALSE(host_->KeyWaitingWithin(59990));
  EXPECT_EQ(ClockMs(), 9 * 3600000 + 59990);
  ASSERT_TRUE(host_->firstShown.has_value());
  EXPECT_EQ(host_->firstShown->At(1, 1).ch, 'B');
  EXPECT_TRUE(host_->KeyWaitingWithin(60000));
  EXPECT_EQ(ClockMs(), 9 * 3600000 + 59990);
  EXPECT_EQ(host_->ReadKey(), Ordinary('k'));
  // The script has ended: nothing more passes.
  EXPECT_FALSE(host_->KeyWaitingWithin(60000));
  EXPECT_EQ(ClockMs(), 9 * 3600000 + 59990);
  // The host outlives this local grid, so it must let go of it before the test returns.
  host_->DetachGrid(&grid);
}

TEST_F(VirtualHostTest, ReadKeyPassesNoKeyStepsAsIdleTime) {
  host_->SetClock(DosDateTime{1992, 1, 3, 9, 0, 0, 0});
  host_->PushNoKey(3);
  host_->PushKey(Ordinary(13));
  EXPECT_EQ(host_->ReadKey(), Ordinary(13));
  EXPECT_EQ(ClockMs(), 9 * 3600000 + 150);
  // Unlike a key test, a read on an empty script throws at once, with no run of idle polls first.
  EXPECT_THROW(host_->ReadKey(), KeyScriptExhausted);
}

TEST_F(VirtualHostTest, EmptyScriptEndsAPollingLoop) {
  int falseAnswers = 0;
  try {
    // The bound of 5000 makes a host that never throws reach FAIL instead of hanging. The call
    // that throws is not counted, as the increment comes after it.
    for (int i = 0; i < 5000; ++i) {
      EXPECT_FALSE(host_->KeyWaiting());
      ++falseAnswers;
    }
    FAIL() << "a loop polling an empty script was never stopped";
  } catch (const KeyScriptExhausted&) {
  }
  // A program may poll for a while (a clock runs) before the script counts as exhausted.
  EXPECT_GE(falseAnswers, 500);
  EXPECT_LE(falseAnswers, 1000);
}

TEST_F(VirtualHostTest, KeyInScriptResetsTheIdleCount) {
  // 900 idle polls, a key, 900 more: neither run alone reaches the limit.
  for (int i = 0; i < 900; ++i) ASSERT_FALSE(host_->KeyWaiting());
  host_->PushKey(Ordinary('x'));
  ASSERT_TRUE(host_->KeyWaiting());
  EXPECT_EQ(host_->ReadKey(), Ordinary('x'));
  // Together the two runs make 1800 polls, above the 1000 that the test before allows, so this
  // loop passes only if the key cleared the count.
  for (int i = 0; i < 900; ++i) ASSERT_FALSE(host_->KeyWaiting());
}

TEST_F(VirtualHostTest, PausesAreRecordedAndMoveTheClock) {
  struct Case {
    DosDateTime start;
    int pause;
    DosDateTime expected;
  };
  // The cases carry over ever larger fields: 9:59:59.50 plus 1500 ms is 10:00:01.00, and the last
  // 10 ms of 1999 turn every field over.
  const std::vector<Case> cases = {
      {{1992, 1, 3, 9, 5, 4, 0}, 500, {1992, 1, 3, 9, 5, 4, 50}},
      {{1992, 1, 3, 9, 59, 59, 50}, 1500, {1992, 1, 3, 10, 0, 1, 0}},
      {{1992, 2, 28, 23, 59, 59, 0}, 2000, {1992, 2, 29, 0, 0, 1, 0}},  // leap year
      {{1993, 2, 28, 23, 59, 59, 0}, 2000, {1993, 3, 1, 0, 0, 1, 0}},
      {{1999, 12, 31, 23, 59, 59, 99}, 10, {2000, 1, 1, 0, 0, 0, 0}},
  };
  int64_t total = 0;
  for (const Case& c : cases) {
    host_->SetClock(c.start);
    host_->Pause(c.pause);
    total += c.pause;
    DosDateTime t = host_->Now();
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths}),
              (std::vector<int>{c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                                c.expected.minute, c.expected.second, c.expected.hundredths}))
        << "pause of " << c.pause << " ms";
  }
  // SetClock moves only the time; the pauses of all five cases add up on the one host.
  EXPECT_EQ(host_->pauses, (std::vector<int>{500, 1500, 2000, 2000, 10}));
  EXPECT_EQ(host_->pausedMilliseconds, total);
}

TEST_F(VirtualHostTest, ProgramStartsBellsEnvironmentAndTail) {
  EXPECT_EQ(host_->RunProgram("Z:\\USR\\BIN\\NANO", " C:\\TAV\\DEFAULT.A01"), 0);
  host_->SetProgramResult(2);
  EXPECT_EQ(host_->RunProgram("C:\\CACHE.EXE", ""), 2);
  // The start that answered 2 is recorded as well, so a test can see failed attempts.
  ASSERT_EQ(host_->programStarts.size(), 2u);
  EXPECT_EQ(host_->programStarts[0].dosPath, "Z:\\USR\\BIN\\NANO");
  EXPECT_EQ(host_->programStarts[0].tail, " C:\\TAV\\DEFAULT.A01");
  EXPECT_EQ(host_->programStarts[1].dosPath, "C:\\CACHE.EXE");

  host_->Bell();
  host_->Bell();
  EXPECT_EQ(host_->bells, 2);

  host_->SetEnvironment({"PATH=C:\\TAV;Z:\\BIN", "COMSPEC=C:\\COMMAND.COM"});
  host_->SetCommandTail(" -T10");
  EXPECT_EQ(host_->EnvironmentBlock(),
            (std::vector<std::string>{"PATH=C:\\TAV;Z:\\BIN", "COMSPEC=C:\\COMMAND.COM"}));
  EXPECT_EQ(host_->CommandTail(), " -T10");
}

TEST_F(VirtualHostTest, DiskStartsInTheWorkingDirectory) {
  EXPECT_EQ(host_->Disk().CurrentDrive(), 'C');
  EXPECT_EQ(host_->Disk().CurrentDirectory(), "C:\\");
}

}  // namespace
}  // namespace bv
