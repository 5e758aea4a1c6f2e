// Changing the highlighted configuration's entry: its description, file name and password.
#pragma once

#include "activate/tav.h"

namespace bv {

// F2 on the main screen, called only when the list is not empty. After the entry's password
// (when it has one) the "Rename Highlighted Configuration" dialog runs its three fields; when
// a value changed, SaveEntry asks and saves, moving the stored pair to a new file name. A new
// file name is checked before anything is written: it must be a DOS base name under which no
// stored file of the slot exists yet. The active configuration's stored files must be there,
// or the save would copy a file holding its header alone over the root. A change refused is
// named in a window and the fields run again; Esc while it is still refused leaves with
// nothing written. An emptied description changes nothing (it would free the slot). The bar
// stays on its row with the new text.
void ChangeEntry(Tav& tav);

}  // namespace bv
