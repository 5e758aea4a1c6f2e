// Handing a stored file of the highlighted configuration to the user's editor.
#pragma once

#include "activate/tav.h"
#include "store/config_pair.h"

namespace bv {

// Alt-A (the AUTOEXEC part) and Alt-C (the CONFIG part), called only when the list is not
// empty; the command loop refreshes the stamps afterwards. After the entry's password (when
// it has one) both stored files of its slot get their header back where it is missing, the
// whole screen is handed to the program named by EditorPath, started on the stored file's
// bare name (the home directory is current; a name beginning with "-" as ./-NAME), and the
// headers are mended again once it has ended; its exit status is not looked at. A program that
// cannot start is reported in the cleared screen
// ("Not Able to Load Editor") until Enter or Esc. A stored file gone by then (deleted in the
// editor) ends the program with the run-time error report.
void EditStoredFile(Tav& tav, FilePart part);

}  // namespace bv
