/*
 * Draws a dialog once, then declares, edits and drops an input field in a loop until a number is
 * accepted or Esc is pressed. Entry 1 also renames the old list inside the loop. After the dialog
 * is closed, Esc reports an unfinished installation and ends the program; otherwise the number is
 * stored in the installer for the later steps.
 */
#include "install/previous_version.h"

#include "host/process/program_end.h"
#include "screen/field_editor.h"
#include "screen/key_buttons.h"

namespace bv {

void SelectPreviousVersion(Installer& in) {
  Screen& s = in.screen;
  DialogFrame dialog{9, 15, 12, 51, {}};
  OpenDialog(s, dialog, "Previous TAV Version Selection", false);
  const int body = Pair(s, 8);
  WriteCentred(s, 11, 15, 65, body, "Select Your Previous TAV Version Below:");
  WriteCentred(s, 12, 15, 65, body, "1) TAV v1.0 to TAV v1.2");
  WriteCentred(s, 13, 15, 65, body, "2) TAV v2.0 to TAV v2.5");
  // The blanks give the third line the length of the other two, so all three start in one
  // column.
  WriteCentred(s, 14, 15, 65, body, "3) TAV v2.6" + std::string(12, ' '));
  WriteAt(s, 16, 29, body, "Enter Number [1-3]: ");
  ShowKeyButton(s, InstallKeyLabel(3));
  ShowKeyButton(s, InstallKeyLabel(4));

  std::string entry;
  int key = 0;
  int choice = 0;
  for (;;) {
    // The 20-character prompt starts at column 29, so the field starts at 49. The column comes
    // before the row here, the reverse of WriteAt.
    DeclareField(s, 49, 16, 2, 2, entry, 'N');
    key = EditFields(s);
    DropFields(s);
    if (entry == "1") {
      choice = 1;
      const std::string oldList = InDestination(in, "TAV.FIL");
      if (FileExists(in, oldList))
        Check(in.host.Disk().Rename(oldList, InDestination(in, "TAV.DAT")));
    } else if (entry == "2") {
      choice = 2;
    } else if (entry == "3") {
      choice = 3;
    } else if (entry.empty()) {
      in.host.Bell();
    }
    if (key == field_key::kEsc || choice != 0) break;
  }
  CloseDialog(s, dialog);

  if (key == field_key::kEsc) {
    in.InstallationComplete = false;
    ReportNotCompleted(in);
    EndProgram(0);
  }
  in.PreviousVersion = choice;
}

}  // namespace bv
