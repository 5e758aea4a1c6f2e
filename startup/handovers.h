// The steps of start-up that other parts of TAV carry out.
#pragma once

#include <string>

#include "program/tav.h"

namespace bv {

// The command-line requests: returns only when the tail is empty or a count-down was
// answered with Enter; every other request ends the program or restarts the computer.
void HandleCommandLine(Tav& tav);

// The interactive manager: builds the main screen, runs the command loop, and when the user
// leaves closes the store, draws the exit screen and ends the program with exit code 0.
void ShowMainScreen(Tav& tav);

// The exit screen: the whole screen plain, the banner on row 1, the start-up cursor at row 4.
void DrawExitScreen(Tav& tav);

}  // namespace bv
