// The form of the Add and Rename dialogs (description, file name, password) and the windows
// that refuse one of its values.
#pragma once

#include <string>
#include <vector>

#include "activate/tav.h"

namespace bv {

// The three fields of the Add and Rename dialogs over EditDescription (45 characters from
// descriptionColumn of descriptionRow), EditFileName (8, upper case, from column 25 of nameRow)
// and EditPassword (20, hidden, from column 46 of nameRow); whichever key ends the form, the
// values are taken as they are. Answers that key (field_key::kEnter, kEsc or kPgDn): Esc
// after a value was refused leaves the dialog.
int RunEntryFields(Tav& tav, int descriptionRow, int descriptionColumn, int nameRow);

// A value of a form refused: a beep and a window of the dialog pattern on (11, 15, 6, 51) with
// the title and up to three lines from row 13 on, for two seconds, restored afterwards. Called
// from a form: the cursor is hidden while the window shows and visible again afterwards.
void ShowFieldRefusal(Tav& tav, const std::string& title, const std::vector<std::string>& lines);

// The refusal of a file name that is not a DOS base name (see store/dos_name.h): a beep and
// the "Invalid File Name" window for two seconds, restored afterwards. Called from a form: the
// cursor is hidden while the window shows and visible again afterwards.
void ShowInvalidFileName(Tav& tav);

}  // namespace bv
