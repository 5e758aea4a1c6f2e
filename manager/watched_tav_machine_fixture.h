// The machine of the in-process tests of TAV with its screens watched: every key read keeps a
// photograph of the screen it waited on (WatchedHost), so a test of a dialog sees each page it
// showed. OpenOnMainScreen brings TAV up to its main screen without running the command loop,
// so a test calls one dialog itself and compares the screen after it with the one before.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "manager/main_screen.h"
#include "screen/key_buttons.h"
#include "tests/fixtures/tav_machine_fixture.h"
#include "tests/fixtures/watched_host_fixture.h"

namespace bv {

class WatchedTavMachine : public TavMachine {
 public:
  std::unique_ptr<VirtualHost> MakeHost(const std::string& drives,
                                        const std::string& workingDirectory) override {
    return std::make_unique<WatchedHost>(drives, workingDirectory);
  }

  WatchedHost& watched() { return static_cast<WatchedHost&>(host()); }

  // The main screen as the command loop waits on it; `mainScreen` keeps it.
  void OpenOnMainScreen() {
    Open();
    Screen& s = tav().screen;
    PaintBackdrop(s);
    DrawTitleLines(tav());
    DrawActiveLines(tav());
    UpdateClock(tav());
    ShowCommandBar(s);
    HideCursor(s);
    mainScreen = s.grid;
  }

  // The screens of the key reads, in order.
  std::vector<TextGrid> KeyScreens() {
    std::vector<TextGrid> screens;
    for (const WatchedHost::Shot& shot : watched().shots) {
      if (shot.milliseconds < 0) screens.push_back(shot.grid);
    }
    return screens;
  }

  TextGrid mainScreen;
};

}  // namespace bv
