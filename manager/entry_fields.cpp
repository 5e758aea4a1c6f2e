/*
 * Lets the user edit the three values held in tav.edit and puts a timed window over the dialog
 * when one is refused; the form checks nothing itself, so judging the values is left to its
 * caller.
 */
#include "manager/entry_fields.h"

#include "screen/dialog.h"
#include "screen/field_editor.h"

namespace bv {

namespace {

constexpr int kMessageMilliseconds = 2000;

}  // namespace

void ShowFieldRefusal(Tav& tav, const std::string& title, const std::vector<std::string>& lines) {
  Screen& s = tav.screen;
  // The cursor of the fields would stand inside the window's texts.
  HideCursor(s);
  DialogFrame d{11, 15, 6, 51, {}};
  OpenDialog(s, d, title, false);
  // The frame covers rows 11 to 16 with its shadow on the last, so three lines fill 13 to 15 and a
  // fourth would land on the shadow.
  int row = 13;
  for (const std::string& line : lines) {
    WriteCentred(s, row++, d.column, d.Right(), kKeepAttr, line);
  }
  s.host.Bell();
  s.host.Pause(kMessageMilliseconds);
  CloseDialog(s, d);
  ShowCursor(s);
}

void ShowInvalidFileName(Tav& tav) {
  ShowFieldRefusal(
      tav, "Invalid File Name",
      {"A File Name Has 1 To 8 Characters, No Blanks",
       "And None Of  \\ / : * ? \" < > | . + , ; = [ ]", "Nor Is It A Device Such As NUL Or CON"});
}

int RunEntryFields(Tav& tav, int descriptionRow, int descriptionColumn, int nameRow) {
  Screen& s = tav.screen;
  EditState& e = tav.edit;
  // DeclareField takes the column before the row, the reverse of DialogFrame and WriteCentred.
  DeclareField(s, descriptionColumn, descriptionRow, 45, 2, e.EditDescription, 'L');
  DeclareField(s, 25, nameRow, 8, 2, e.EditFileName, 'U');
  DeclareField(s, 46, nameRow, 20, 2, e.EditPassword, 'L', true);
  const int endKey = EditFields(s);  // whichever key ended it, the values are taken as they are
  DropFields(s);
  return endKey;
}

}  // namespace bv
