// The program-wide state of TAV, held in one struct and passed by reference, so that a test
// can run a whole session in-process on the virtual machine. It lives with activation, the
// lowest part of TAV that uses it; the manager, start-up and the commands for scripts include
// it from here.
#pragma once

#include <array>
#include <string>

#include "host/host.h"
#include "host/process/environment_block.h"
#include "screen/screen.h"
#include "store/store.h"

namespace bv {

// The in-memory list of the main screen and its selection.
struct ListState {
  std::array<std::string, 21> ListTexts{};  // positions 1 to 20; [0] unused
  int ListCount = 0;
  bool ListEmpty = true;
  int SelectedIndex = 1;
  int BarRow = 9;
  std::string HighlightedDescription;
};

// The flags of the command loop and of the add dialog.
struct LoopFlags {
  std::string ShownActiveDescription;
  bool RootMatches = false;
  bool ActivationAllowed = true;
  bool ReenterLoop = false;
  bool ActivationRefused = false;
  bool AddingNew = false;
  bool AddFromReconciliation = false;
  bool ListWasFull = false;
  int LastSavedSlot = 0;
};

// The working state of the configuration editor (the add and rename dialogs).
struct EditState {
  std::string EditDescription;  // up to 45 characters
  std::string EditFileName;     // up to 8
  std::string EditPassword;     // up to 20
  std::string OldFileName;      // up to 8
  int workingSlot = 0;          // the slot the calling dialog found; SaveEntry writes it
  bool AutoexecExisted = false;
  bool ConfigExisted = false;
};

struct Tav {
  explicit Tav(Host& h) : host(h), screen(h), store(h) {}
  Tav(const Tav&) = delete;
  Tav& operator=(const Tav&) = delete;

  Host& host;
  Screen screen;
  Store store;
  ListState list;
  LoopFlags loop;
  EditState edit;
  bool RunInteractive = true;
  EnvironmentReader env;  // where the program stands in the environment block
  // What the main screen's "Configuration Selection" frame covers (rows 7 to 20, columns 6 to
  // 73), put back when the user leaves.
  RegionBuffer selectionFrame;
  // What the root warning screen covers (rows 5 to 21, columns 10 to 69) from ShowRootWarning
  // until ReconcileRoot closes it.
  RegionBuffer rootWarning;
};

}  // namespace bv
