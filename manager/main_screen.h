// The main screen of TAV and its command loop.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// The interactive manager: builds the main screen, runs the command loop, and when the user
// leaves closes the store, draws the exit screen and ends the program with exit code 0.
void ShowMainScreen(Tav& tav);

void RunCommandLoop(Tav& tav);
void DrawTitleLines(Tav& tav);
void DrawActiveLines(Tav& tav);
void DrawSelectionFrame(Tav& tav);
void UpdateClock(Tav& tav);
std::string DateText(Tav& tav);
std::string TimeText(Tav& tav);

// The root check before Enter, F8 and leaving: compares the active configuration with the
// root files and, on a difference, runs the warning screen and the reconciliation menu with
// the word after "4) Continue with ". When leaving, the CONFIG warning's word differs
// ("Exiting To DOS"), so the caller gives the word for each warning.
void RootCheck(Tav& tav, const std::string& bothAndAutoexecWord, const std::string& configWord);

}  // namespace bv
