// The setup screen "Change TAV Setup": the eight user settings of the setup record, the
// editor check, the save question, and the read-only rule for the root files.
#pragma once

#include <string>

#include "activate/tav.h"

namespace bv {

// The eight work fields of the setup screen, in screen order.
struct SetupValues {
  std::string BootDrive, HomeDirectory, EditorPath, RebootMode, RootReadOnly, UsingCache,
      CacheFileName, CacheFlushCommand;
};

// F7 (between DimCommandBar and ShowCommandBar), and the main screen's build at the first
// interactive start after the first-run set-up. Reads the setup record again, runs the eight
// fields until the editor field names an existing file, normalises the one-letter answers,
// asks to save when something changed, and makes the boot drive's root files read-only when
// RootReadOnly (as saved, or as read again) is "Y".
void ChangeSetup(Tav& tav);

// The save question "Save Setup Changes [Y/N]:". Confirmed with Enter and exactly "Y": the
// values go into the setup record, which is written (and with UsingCache "Y" a pause of
// 1500 ms follows). Otherwise the setup record is read again, so the changes are dropped.
void SaveSetup(Tav& tav, const SetupValues& values);

}  // namespace bv
