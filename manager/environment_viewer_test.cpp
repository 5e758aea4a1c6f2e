#include "manager/environment_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/watched_tav_machine_fixture.h"
#include "screen/command_input.h"

namespace bv {
namespace {

constexpr DosKey kEnterKey = Ordinary(13);
constexpr DosKey kEscKey = Ordinary(27);
constexpr DosKey kPgDnKey = Extended(scan::kPgDn);
constexpr DosKey kAltXKey = Extended(scan::kAltX);  // outside the command table

using EnvironmentViewerTest = WatchedTavMachine;

// The nine lines of the text area (rows 8 to 16, columns 15 to 64), trailing blanks cut.
std::vector<std::string> TextArea(const TextGrid& g) {
  std::vector<std::string> lines;
  for (int row = 8; row <= 16; ++row) {
    std::string line = GridText(g, row, 15, 50);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool ShowsMore(const TextGrid& g) { return GridText(g, 18, 16, 10) == " PgDn More"; }
bool ShowsContinue(const TextGrid& g) { return GridText(g, 18, 15, 15) == " ENTER Continue"; }

std::string Chars(char c, int n) { return std::string(n, c); }

// Nothing of the viewer ever stands below the text area: row 17 of the body stays blank.
void ExpectRow17Blank(const std::vector<TextGrid>& screens) {
  for (const TextGrid& g : screens) EXPECT_EQ(GridText(g, 17, 11, 59), std::string(59, ' '));
}

TEST_F(EnvironmentViewerTest, FrameStringsAndContinueThenTheMainScreenAsItWas) {
  host().SetEnvironment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\TAV", "PROMPT=$P$G"});
  OpenOnMainScreen();
  host().PushKey(kEnterKey);
  ShowEnvironmentViewer(tav());

  const std::vector<TextGrid> screens = KeyScreens();
  ASSERT_EQ(screens.size(), 1u);
  const TextGrid& g = screens[0];
  // Title centred between columns 10 and 70, the window mark, the body and the shadow.
  EXPECT_EQ(GridText(g, 6, 33, 15), "DOS Environment");
  EXPECT_EQ(g.At(6, 33).attr, PairAttr(9));
  EXPECT_EQ(g.At(6, 11).ch, 240);
  EXPECT_EQ(g.At(6, 11).attr, PairAttr(7));
  EXPECT_EQ(g.At(6, 69).attr, PairAttr(9));
  EXPECT_EQ(g.At(19, 10).attr, PairAttr(8));
  EXPECT_EQ(g.At(10, 70).attr, 0x08);  // shadow: right column and bottom row
  EXPECT_EQ(g.At(20, 40).attr, 0x08);
  EXPECT_EQ(TextArea(g),
            (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\TAV",
                                      "PROMPT=$P$G", "", "", "", "", "", ""}));
  EXPECT_EQ(g.At(8, 15).attr, PairAttr(8));
  EXPECT_EQ(GridText(g, 18, 55, 9), " ESC Exit");
  EXPECT_TRUE(ShowsContinue(g));
  EXPECT_FALSE(ShowsMore(g));
  // The command bar is dimmed while the viewer is open; the cursor stays hidden.
  EXPECT_EQ(g.At(24, 4).attr, PairColours(tav().screen, 17));
  EXPECT_TRUE(g.cursor.Hidden());

  EXPECT_EQ(grid().cells, mainScreen.cells);
  EXPECT_TRUE(grid().cursor.Hidden());
}

// How strings wrap into the 50 columns and when the page is turned.
TEST_F(EnvironmentViewerTest, StringsWrapAtFiftyAndThePageTurnsOnlyForAFurtherCharacter) {
  const std::vector<std::string> eightLines = {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> block = eightLines;
    block.insert(block.end(), tail.begin(), tail.end());
    return block;
  };
  struct Case {
    std::string name;
    std::vector<std::string> environment;
    std::vector<std::vector<std::string>> pages;  // the text area at each key read
  };
  const std::string fifty = Chars('A', 50);
  const std::string fiftyOne = Chars('B', 51);
  const std::vector<Case> cases = {
      {"exactly 50: an empty line follows",
       {fifty, "NEXT=1"},
       {{fifty, "", "NEXT=1", "", "", "", "", "", ""}}},
      {"51: the second line holds one character",
       {fiftyOne, "NEXT=1"},
       {{Chars('B', 50), "B", "NEXT=1", "", "", "", "", "", ""}}},
      {"100: two lines and an empty one",
       {Chars('C', 100), "N"},
       {{Chars('C', 50), Chars('C', 50), "", "N", "", "", "", "", ""}}},
      {"an empty string leaves an empty line",
       {"A=1", "", "B=2"},
       {{"A=1", "", "B=2", "", "", "", "", "", ""}}},
      {"ending at the end of the ninth line as the last string: Continue",
       with({fifty}),
       {{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", fifty}}},
      {"ending at the end of the ninth line, an empty string after it: Continue",
       with({fifty, ""}),
       {{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", fifty}}},
      {"ending at the end of the ninth line, a string after it: More, then row 8",
       with({fifty, "NEXT=1"}),
       {{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", fifty},
        {"NEXT=1", "", "", "", "", "", "", "", ""}}},
      {"a string running over the page goes on at row 8",
       with({Chars('D', 60)}),
       {{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", Chars('D', 50)},
        {Chars('D', 10), "", "", "", "", "", "", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    host().SetEnvironment(c.environment);
    OpenOnMainScreen();
    for (size_t i = 0; i < c.pages.size(); ++i) host().PushKey(kEnterKey);
    ShowEnvironmentViewer(tav());
    const std::vector<TextGrid> screens = KeyScreens();
    ASSERT_EQ(screens.size(), c.pages.size());
    for (size_t i = 0; i < screens.size(); ++i) {
      EXPECT_EQ(TextArea(screens[i]), c.pages[i]) << "page " << i + 1;
      const bool last = i + 1 == screens.size();
      EXPECT_EQ(ShowsMore(screens[i]), !last) << "page " << i + 1;
      EXPECT_EQ(ShowsContinue(screens[i]), last) << "page " << i + 1;
    }
    ExpectRow17Blank(screens);
    EXPECT_EQ(grid().cells, mainScreen.cells);
  }
}

// A turned page keeps nothing of the one before: the text area is blank but for the new
// text.
TEST_F(EnvironmentViewerTest, ATurnedPageKeepsNothingOfThePageBefore) {
  std::vector<std::string> block(9, Chars('X', 49));
  block.push_back("LAST=1");
  host().SetEnvironment(block);
  OpenOnMainScreen();
  host().PushKey(kPgDnKey);
  host().PushKey(kEnterKey);
  ShowEnvironmentViewer(tav());
  const std::vector<TextGrid> screens = KeyScreens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(ShowsMore(screens[0]));
  EXPECT_EQ(TextArea(screens[0]), std::vector<std::string>(9, Chars('X', 49)));
  const TextGrid& second = screens[1];
  EXPECT_EQ(GridText(second, 8, 15, 50), "LAST=1" + std::string(44, ' '));
  for (int row = 9; row <= 16; ++row)
    EXPECT_EQ(GridText(second, row, 15, 50), std::string(50, ' '));
  for (int row = 8; row <= 16; ++row) EXPECT_EQ(second.At(row, 40).attr, PairAttr(8));
  ExpectRow17Blank(screens);
}

TEST_F(EnvironmentViewerTest, EscAtMoreLeavesAtOnceWithoutContinue) {
  host().SetEnvironment(std::vector<std::string>(12, "NAME=VALUE"));
  OpenOnMainScreen();
  host().PushKey(kEscKey);
  ShowEnvironmentViewer(tav());
  const std::vector<TextGrid> screens = KeyScreens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(ShowsMore(screens[0]));
  EXPECT_EQ(TextArea(screens[0]), std::vector<std::string>(9, "NAME=VALUE"));
  EXPECT_EQ(grid().cells, mainScreen.cells);
  EXPECT_EQ(host().KeysLeft(), 0u);
}

// At More and at Continue only their keys count; other keys are read and ignored, without a
// sound. A key outside the command table acts by the code of the key before it.
TEST_F(EnvironmentViewerTest, OnlyTheirKeysTurnOrClose) {
  host().SetEnvironment(std::vector<std::string>(20, "NAME=VALUE"));
  OpenOnMainScreen();
  // Page one: a letter and F1 are ignored, PgDn turns. Page two: Alt-X repeats PgDn.
  // Page three (Continue): PgDn, a letter, Up do nothing; Enter closes.
  for (DosKey key : {Ordinary('x'), Extended(scan::kF1), kPgDnKey, kAltXKey, kPgDnKey,
                     Ordinary('q'), Extended(scan::kUp), kEnterKey}) {
    host().PushKey(key);
  }
  ShowEnvironmentViewer(tav());
  const std::vector<TextGrid> screens = KeyScreens();
  ASSERT_EQ(screens.size(), 8u);
  for (int i : {0, 1, 2}) EXPECT_EQ(TextArea(screens[i])[0], "NAME=VALUE") << i;
  EXPECT_TRUE(ShowsMore(screens[3]));  // page two: strings 10 to 18
  EXPECT_EQ(TextArea(screens[3]), std::vector<std::string>(9, "NAME=VALUE"));
  for (int i = 4; i < 8; ++i) {
    EXPECT_TRUE(ShowsContinue(screens[i])) << i;
    EXPECT_EQ(TextArea(screens[i]),
              (std::vector<std::string>{"NAME=VALUE", "NAME=VALUE", "", "", "", "", "", "", ""}));
  }
  EXPECT_EQ(host().bells, 0);
  EXPECT_EQ(grid().cells, mainScreen.cells);
}

TEST_F(EnvironmentViewerTest, AnEmptyEnvironmentShowsAnEmptyPageWithContinue) {
  host().SetEnvironment({});
  OpenOnMainScreen();
  host().PushKey(kEscKey);
  ShowEnvironmentViewer(tav());
  const std::vector<TextGrid> screens = KeyScreens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(TextArea(screens[0]), std::vector<std::string>(9, ""));
  EXPECT_TRUE(ShowsContinue(screens[0]));
}

// Both screens keep the main screen's clock running while they wait.
TEST_F(EnvironmentViewerTest, TheClockRunsWhileTheyWait) {
  for (auto show : {&ShowEnvironmentViewer, &ShowProgramInformation}) {
    Reset();
    host().SetEnvironment(std::vector<std::string>(12, "NAME=VALUE"));
    host().SetClock(DosDateTime{1992, 1, 3, 12, 59, 55, 0});
    OpenOnMainScreen();
    host().PushNoKey(2);  // the look before the wait, then a wait that lasts to the new minute
    host().PushKey(kEnterKey);
    host().PushNoKey(1);  // the look before the second wait: no time passes
    host().PushKey(kEnterKey);
    show(tav());
    EXPECT_EQ(Text(1, 69, 10), " 1:00 pm  ");
  }
}

TEST_F(EnvironmentViewerTest, ProgramInformation) {
  OpenOnMainScreen();
  host().PushKey(kPgDnKey);  // not one of its keys
  host().PushKey(kAltXKey);  // repeats PgDn
  host().PushKey(kEscKey);
  ShowProgramInformation(tav());
  const std::vector<TextGrid> screens = KeyScreens();
  ASSERT_EQ(screens.size(), 3u);
  const TextGrid& g = screens[0];
  EXPECT_EQ(GridText(g, 6, 31, 19), "Program Information");
  EXPECT_EQ(g.At(6, 11).ch, 240);
  // "Bootvane v2.62" centred between columns 10 and 70.
  EXPECT_EQ(GridText(g, 8, 11, 59), std::string(22, ' ') + "Bootvane v2.62" + std::string(23, ' '));
  EXPECT_EQ(g.At(8, 33).attr, PairAttr(8));
  EXPECT_EQ(GridText(g, 18, 15, 15), " ENTER Continue");
  EXPECT_EQ(GridText(g, 18, 55, 9), " ESC Exit");
  EXPECT_EQ(g.At(24, 4).attr, PairColours(tav().screen, 17));
  EXPECT_EQ(grid().cells, mainScreen.cells);
}

// A screen opened right after Esc closed another: a key outside the command table closes it.
TEST_F(EnvironmentViewerTest, AnUntranslatedKeyAfterEscClosesTheInformation) {
  OpenOnMainScreen();
  tav().screen.CommandCode = cmd::kEsc;
  host().PushKey(kAltXKey);
  ShowProgramInformation(tav());
  EXPECT_EQ(KeyScreens().size(), 1u);
  EXPECT_EQ(grid().cells, mainScreen.cells);
}

}  // namespace
}  // namespace bv
