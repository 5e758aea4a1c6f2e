#include "manager/environment_viewer.h"

#include <string>

#include "manager/command_wait.h"
#include "manager/main_screen.h"
#include "program/product.h"
#include "screen/command_input.h"
#include "screen/dialog.h"
#include "screen/key_buttons.h"
#include "screen/key_labels.h"

namespace bv {

namespace {

constexpr int kBodyPair = 8;

// Both screens stand in the same rectangle over the main screen (rows 6 to 20, columns 10
// to 70, shadow included).
constexpr int kFrameRow = 6, kFrameColumn = 10, kFrameRows = 15, kFrameColumns = 61;

// The environment's text area: 9 lines of 50 characters.
constexpr int kTextTop = 8, kTextBottom = 16, kTextLeft = 15, kTextRight = 64;
constexpr int kTextColumns = kTextRight - kTextLeft + 1;
constexpr int kTextRows = kTextBottom - kTextTop + 1;

// Key button records.
constexpr int kContinueButton = 6, kInformationExitButton = 7, kEnvironmentExitButton = 8,
              kMoreButton = 9;

// The More button's face and shadow: rows 18 and 19, columns 16 to 27.
constexpr int kMoreRow = 18, kMoreColumn = 16, kMoreColumns = 12;

void OpenFrame(Tav& tav, DialogFrame& frame, const std::string& title) {
  DimCommandBar(tav.screen);
  OpenDialog(tav.screen, frame, title, true);
}

void CloseFrame(Tav& tav, const DialogFrame& frame) {
  CloseDialog(tav.screen, frame);
  ShowCommandBar(tav.screen);
}

// Keys are read with the main screen's clock running.
int WaitWithClock(Tav& tav, std::initializer_list<int> codes) {
  return ReadCommandUntil(tav.screen, codes, [&tav] { UpdateClock(tav); });
}

// Where the next character of the environment goes, and whether the user has left with Esc.
struct EnvironmentPage {
  int row = kTextTop, column = kTextLeft;
  bool escaped = false;
};

// The page is full and a further character is to be shown: More, then a blank page, unless
// the user leaves with Esc.
void TurnPage(Tav& tav, EnvironmentPage& page) {
  Screen& s = tav.screen;
  ShowKeyButton(s, TavKeyLabel(kMoreButton));
  if (WaitWithClock(tav, {cmd::kEnter, cmd::kPgDn, cmd::kEsc}) == cmd::kEsc) page.escaped = true;
  FillRegion(s, kTextTop, kTextLeft, kTextRows, kTextColumns, Pair(s, kBodyPair), ' ');
  FillRegion(s, kMoreRow, kMoreColumn, 2, kMoreColumns, kKeepAttr, ' ');
  page.row = kTextTop;
  page.column = kTextLeft;
}

// One string character by character, wrapped at the area's right edge. Every string starts
// on a line of its own, so one of exactly 50 characters (which has already moved on to the
// next line) is followed by an empty line, and an empty string leaves one.
void ShowString(Tav& tav, EnvironmentPage& page, const std::string& text) {
  Screen& s = tav.screen;
  if (page.escaped) return;
  for (char ch : text) {
    if (page.row > kTextBottom) {
      TurnPage(tav, page);
      if (page.escaped) return;
    }
    WriteAt(s, page.row, page.column, Pair(s, kBodyPair), std::string(1, ch));
    if (++page.column > kTextRight) {
      page.column = kTextLeft;
      ++page.row;
    }
  }
  page.column = kTextLeft;
  ++page.row;
}

}  // namespace

void ShowEnvironmentViewer(Tav& tav) {
  Screen& s = tav.screen;
  DialogFrame frame{kFrameRow, kFrameColumn, kFrameRows, kFrameColumns, {}};
  OpenFrame(tav, frame, "DOS Environment");
  ShowKeyButton(s, TavKeyLabel(kEnvironmentExitButton));

  EnvironmentPage page;
  ShowString(tav, page, FirstEnvironmentString(tav.host.EnvironmentBlock(), tav.env));
  while (!tav.env.EnvironmentEnd && !page.escaped)
    ShowString(tav, page, NextEnvironmentString(tav.host.EnvironmentBlock(), tav.env));

  if (!page.escaped) {
    ShowKeyButton(s, TavKeyLabel(kContinueButton));
    WaitWithClock(tav, {cmd::kEnter, cmd::kEsc});
  }
  CloseFrame(tav, frame);
}

void ShowProgramInformation(Tav& tav) {
  Screen& s = tav.screen;
  DialogFrame frame{kFrameRow, kFrameColumn, kFrameRows, kFrameColumns, {}};
  OpenFrame(tav, frame, "Program Information");
  ShowKeyButton(s, TavKeyLabel(kInformationExitButton));
  ShowKeyButton(s, TavKeyLabel(kContinueButton));
  WriteCentred(s, 8, kFrameColumn, kFrameColumn + kFrameColumns - 1, Pair(s, kBodyPair),
               kProductBanner);
  WaitWithClock(tav, {cmd::kEnter, cmd::kEsc});
  CloseFrame(tav, frame);
}

}  // namespace bv
