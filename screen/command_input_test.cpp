/*
 * Drives the command reader, the key wait and the two yes/no questions with scripted keys, and
 * compares the answers, the command code, the bells and the screen cells. The host hands out the
 * pushed keys and empty polls in the order they were pushed, so a script reads as a timeline. The
 * cases of a table share one Screen and one host, which keep their state from case to case. A case
 * therefore has to use up its own keys, and codes and bells are reset where they are compared.
 */
#include "screen/command_input.h"

#include <vector>

#include "screen/field_editor.h"
#include "screen/input_fixture.h"

namespace bv {
namespace {

using CommandInputTest = InputTest;

TEST_F(CommandInputTest, KeysBecomeCommandCodes) {
  struct Case {
    DosKey key;
    int code;
  };
  // The function keys run in step: scan codes 59 to 68 give 3 to 12, the scan code less 56, so F4
  // (62) gives 6. The characters on either side of the digits, '/' and ':', pin the edges of the
  // digit range.
  const std::vector<Case> cases{
      {Extended(30), 1},   {Extended(46), 2},   {Extended(59), 3},   {Extended(60), 4},
      {Extended(61), 5},   {Extended(62), 6},   {Extended(63), 7},   {Extended(64), 8},
      {Extended(65), 9},   {Extended(66), 10},  {Extended(67), 11},  {Extended(68), 12},
      {Extended(72), 16},  {Extended(80), 17},  {Extended(77), 18},  {Extended(75), 19},
      {Extended(83), 20},  {Extended(82), 21},  {Extended(71), 22},  {Extended(79), 23},
      {Extended(73), 27},  {Extended(81), 28},  {Ordinary(8), 15},   {Ordinary(9), 14},
      {Ordinary(13), 13},  {Ordinary(27), 29},  {Ordinary(' '), 26}, {Ordinary('!'), 24},
      {Ordinary('/'), 24}, {Ordinary('0'), 25}, {Ordinary('9'), 25}, {Ordinary(':'), 24},
      {Ordinary('a'), 24}, {Ordinary('Z'), 24}, {Ordinary(127), 24}, {Ordinary(0x82), 24},
      {Ordinary(255), 24},
  };
  for (const Case& c : cases) host().PushKey(c.key);
  for (const Case& c : cases) {
    // 0 is no command number, so a key that fails to set the code shows up as 0 and cannot pass on
    // the code left by the key before.
    screen().CommandCode = 0;
    const DosKey read = ReadCommand(screen());
    EXPECT_EQ(read, c.key);
    EXPECT_EQ(screen().CommandCode, c.code) << "key " << int(c.key.ch) << "/" << int(c.key.scan);
  }
}

// A key outside the table leaves the code of the key before it; the key itself still comes
// back to the caller (Alt-X as an extended key with its scan code).
TEST_F(CommandInputTest, KeyOutsideTheTableKeepsThePreviousCode) {
  struct Case {
    DosKey before;
    DosKey outside;
    int kept;
  };
  // Each kept code is the table's code for the first key. The ordinary keys tried here border on
  // those that have a command: 7, 10, 12, 14, 26 and 28 lie next to 8, 9, 13 and 27, while 1 and
  // 31 lie at the ends of the control codes.
  const std::vector<Case> cases{
      {Ordinary(27), Extended(scan::kAltX), 29},
      {Extended(scan::kUp), Extended(scan::kF11), 16},
      {Ordinary('a'), Extended(scan::kF12), 24},
      {Ordinary(13), Extended(84), 13},  // Shift-F1
      {Ordinary('5'), Ordinary(1), 25},
      {Ordinary(8), Ordinary(7), 15},
      {Ordinary(' '), Ordinary(10), 26},
      {Ordinary(9), Ordinary(12), 14},
      {Extended(scan::kF1), Ordinary(14), 3},
      {Extended(scan::kF1), Ordinary(26), 3},
      {Extended(scan::kDel), Ordinary(28), 20},
      {Extended(scan::kDel), Ordinary(31), 20},
      {Extended(scan::kF10), Extended(scan::kAltX), 12},
  };
  for (const Case& c : cases) {
    host().PushKey(c.before);
    host().PushKey(c.outside);
    ReadCommand(screen());
    EXPECT_EQ(ReadCommand(screen()), c.outside);
    EXPECT_EQ(screen().CommandCode, c.kept) << int(c.outside.ch) << "/" << int(c.outside.scan);
    // Ties the kept code to the absence from the table; a key whose own code happened to equal the
    // kept one would pass the check above.
    EXPECT_FALSE(CommandFor(c.outside).has_value());
  }
  EXPECT_EQ(KeyCharacter(Extended(scan::kAltX)), 45);
  EXPECT_EQ(KeyCharacter(Ordinary('q')), 'q');
}

// The wait hands every empty poll to the caller (the clock) and reads nothing itself.
TEST_F(CommandInputTest, WaitingRefreshesOnEveryEmptyPoll) {
  host().PushNoKey(3);
  host().PushKey(Extended(scan::kF4));
  int refreshed = 0;
  WaitForKey(screen(), [&] { ++refreshed; });
  EXPECT_EQ(refreshed, 3);
  // F4 must still be queued, because the wait only looks for a key and leaves the reading to the
  // next call.
  EXPECT_EQ(host().KeysLeft(), 1u);
  host().PushNoKey(2);
  host().PushKey(Ordinary(27));
  // F4 lies ahead of the two new empty polls, so this call reads it without calling back. The
  // second call meets both polls before Esc, which brings the count from 3 to 5.
  EXPECT_EQ(ReadCommandWhile(screen(), [&] { ++refreshed; }), Extended(scan::kF4));
  EXPECT_EQ(screen().CommandCode, 6);
  EXPECT_EQ(ReadCommandWhile(screen(), [&] { ++refreshed; }), Ordinary(27));
  EXPECT_EQ(refreshed, 5);
  EXPECT_EQ(screen().CommandCode, 29);
}

// The clock shows minutes: after the look that finds no key, each wait sleeps until the
// minute turns, so the clock is drawn at once and then as each new minute begins.
TEST_F(CommandInputTest, WaitingSleepsUntilTheMinuteTurns) {
  // Two minute changes from here reach the new year, so the draws fall at 23:58:41.07, 23:59:00.00
  // and 00:00:00.00, the last one in 1993.
  host().SetClock(DosDateTime{1992, 12, 31, 23, 58, 41, 7});
  host().PushNoKey(3);
  host().PushKey(Ordinary('y'));
  std::vector<DosDateTime> drawn;
  WaitForKey(screen(), [&] { drawn.push_back(host().Now()); });
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].minute, 58);
  EXPECT_EQ(drawn[0].second * 100 + drawn[0].hundredths, 41 * 100 + 7);
  EXPECT_EQ(drawn[1].minute, 59);
  EXPECT_EQ(drawn[2].year, 1993);
  EXPECT_EQ(drawn[2].hour * 60 + drawn[2].minute, 0);
  // Starts at the second draw, since the first comes at once, in the middle of a minute.
  for (size_t i = 1; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].second * 100 + drawn[i].hundredths, 0) << i;
  }
  EXPECT_EQ(host().KeysLeft(), 1u);

  struct Case {
    int second, hundredths, milliseconds;
  };
  // The wait is 60000 less the milliseconds already gone: at 30.37 seconds, 60000 - 30370 = 29630.
  // On the exact minute it is the full 60000 and not 0, which would make the wait spin.
  for (const Case& c : {Case{0, 0, 60000}, Case{30, 37, 29630}, Case{59, 99, 10}}) {
    EXPECT_EQ(MillisecondsToNextMinute(DosDateTime{1992, 1, 3, 9, 5, c.second, c.hundredths}),
              c.milliseconds);
  }
}

TEST_F(CommandInputTest, YesNoKeyQuestion) {
  struct Case {
    const char* name;
    YesNoKeys options;
    std::vector<DosKey> keys;  // the last one answers
    bool yes;
    int bells;
  };
  YesNoKeys escNo;
  escNo.escapeMeansNo = true;
  YesNoKeys beeping;
  beeping.bellOnOtherKeys = true;
  // In the beeping case x, F1 and Esc ring once each, for Esc is just another key while
  // escapeMeansNo is off. The y that answers rings nothing.
  const std::vector<Case> cases{
      {"lower-case y", {}, {Ordinary('y')}, true, 0},
      {"lower-case n", {}, {Ordinary('n')}, false, 0},
      {"capitals", {}, {Ordinary('Y')}, true, 0},
      {"others ignored silently", {}, {Ordinary('x'), Ordinary(13), Ordinary('N')}, false, 0},
      {"Esc ignored without the option", {}, {Ordinary(27), Ordinary('Y')}, true, 0},
      {"Esc counts as N", escNo, {Ordinary('q'), Ordinary(27)}, false, 0},
      // The character alone is tested: Alt-Y (scan 21) is no Y, Alt-2 (scan 121, "y") is.
      {"extended keys by their scan code", {}, {Extended(21), Extended(121)}, true, 0},
      {"other keys beep",
       beeping,
       {Ordinary('x'), Extended(scan::kF1), Ordinary(27), Ordinary('y')},
       true,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (DosKey k : c.keys) host().PushKey(k);
    host().PushKey(Ordinary('Y'));  // must stay unread
    host().bells = 0;
    EXPECT_EQ(AskYesNoKey(screen(), c.options), c.yes);
    EXPECT_EQ(host().bells, c.bells);
    EXPECT_EQ(host().KeysLeft(), 1u);
    // Takes the extra Y off the queue, or it would answer the next case.
    ReadCommand(screen());
  }
}

// The echoing variant writes the answer letter right after the question; the clock runs
// while no key is waiting.
TEST_F(CommandInputTest, YesNoKeyQuestionEchoesAndRefreshes) {
  int refreshed = 0;
  YesNoKeys options;
  options.echoAnswer = true;
  options.echoAttr = 0x70;
  options.bellOnOtherKeys = true;
  options.whileWaiting = [&] { ++refreshed; };
  // The question fills the 30 cells from column 20 to 49, so the next write position is column 50,
  // where the answer has to appear.
  WriteAt(screen(), 15, 20, 0x70, "For This Configuration [Y/N]: ");
  host().PushNoKey(2);
  host().PushKey(Ordinary('z'));
  host().PushNoKey(1);
  host().PushKey(Ordinary('n'));
  EXPECT_FALSE(AskYesNoKey(screen(), options));
  // Two empty polls before z and one before n: after an unwanted key the question waits again with
  // the same callback.
  EXPECT_EQ(refreshed, 3);
  EXPECT_EQ(host().bells, 1);
  // The typed n is echoed as a capital, in echoAttr.
  EXPECT_EQ(At(15, 50), (Cell{'N', 0x70}));
  EXPECT_EQ(At(15, 49), (Cell{' ', 0x70}));
}

TEST_F(CommandInputTest, YesNoField) {
  struct Case {
    const char* name;
    std::string initial;
    std::vector<DosKey> keys;
    bool firstCharacterOnly;
    bool yes;
  };
  const DosKey enter = Ordinary(13);
  // Yes needs both Enter and the right text, so Esc and PgDn answer no although the field still
  // holds Y. Typing y and x leaves YX, which only firstCharacterOnly accepts. Del empties the
  // field, and an empty text has to count as no even when just its first character is asked for.
  const std::vector<Case> cases{
      {"Y and a blank, first character", "Y ", {enter}, true, true},
      {"Y and a blank is trimmed to Y", "Y ", {enter}, false, true},
      {"lower-case y typed", "N", {Ordinary('y'), enter}, false, true},
      {"n typed", "Y", {Ordinary('n'), enter}, true, false},
      {"Esc means no", "Y", {Ordinary(27)}, true, false},
      {"PgDn means no", "Y", {Extended(scan::kPgDn)}, false, false},
      {"YX whole text", "Y", {Ordinary('y'), Ordinary('x'), enter}, false, false},
      {"YX first character", "Y", {Ordinary('y'), Ordinary('x'), enter}, true, true},
      {"Down visits the one field again",
       "N",
       {Extended(scan::kDown), Ordinary('y'), enter},
       false,
       true},
      {"emptied", "Y", {Extended(scan::kDel), enter}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (DosKey k : c.keys) host().PushKey(k);
    EXPECT_EQ(AskYesNoField(screen(), 14, 56, c.initial, c.firstCharacterOnly), c.yes);
    EXPECT_EQ(host().KeysLeft(), 0u);
    // DeclareField appends, so a field left behind here would become part of the next form.
    EXPECT_TRUE(screen().fieldSettings.fields.empty());
  }
}

}  // namespace
}  // namespace bv
