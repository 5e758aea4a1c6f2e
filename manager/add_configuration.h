// Adding a configuration (F1 and the reconciliation menu), saving an entry (shared with the
// rename dialog), and filling a new pair from the root files or from two named files.
#pragma once

#include <string>
#include <vector>

#include "activate/tav.h"
#include "screen/dialog.h"

namespace bv {

// F1 on the main screen, and choice 3 of the reconciliation menu (with
// tav.loop.AddFromReconciliation set: the list is not redrawn and the new pair is not filled).
// Sets tav.loop.ListWasFull; a confirmed save sets tav.loop.LastSavedSlot.
void AddConfiguration(Tav& tav);

// Asks "Save Configuration Changes [Y/N]:" and, when confirmed, writes EditDescription,
// EditFileName and EditPassword into the working slot, after moving the stored pair from
// OldFileName to EditFileName when they differ (MoveStoredPair: the pair and the record
// change together or not at all), re-heads both stored files (AutoexecExisted,
// ConfigExisted), and copies them to the root when the entry is the active configuration.
// A new entry (AddingNew, unless AddFromReconciliation is set) first settles where its pair
// comes from (ChooseNewPairSource; nothing is saved when root files are missing), then its
// pair is written whole by FillNewPair, then its slot, and only then is it copied to the
// root, so the root never holds a header-only file. Afterwards the current entry is the
// working slot's record as it stands on disk.
void SaveEntry(Tav& tav);

// Where the pair of a new entry comes from: the root files or two files the user names. The
// windows that ask stay open until the pair is filled.
struct NewPairSource {
  bool import = false;
  std::string paths[2];  // the import's AUTOEXEC and CONFIG paths
  DialogFrame adding, importWindow;
  bool importOpened = false;
};

// Asks whether to import and, for an import, the two paths (each must name a file). When the
// root files are to be copied, both must be there: one that is missing is named in its
// window, the windows close, and the answer is false (nothing is to be added).
bool ChooseNewPairSource(Tav& tav, NewPairSource* source);

// Fills the new pair of the working slot (the current entry, the record about to be saved)
// from the source chosen, asking before it overwrites a stored file kept from a deleted entry
// (AutoexecExisted, ConfigExisted); a kept file gets the new header over its former lines.
// Both files are written as one at the end. Closes the windows of ChooseNewPairSource.
void FillNewPair(Tav& tav, const NewPairSource& source);

// True when both root files of BootDrive are there; each that is missing is named in a
// window ("Root CONFIG.SYS Not Found" over the path and " Not Found.") for two seconds.
bool RootFilesPresent(Tav& tav);

// True when a file of that path can be opened for reading; the read-only attribute does not
// matter.
bool FileExists(Tav& tav, const std::string& path);

// The three fields of the Add and Rename dialogs over EditDescription (45 characters from
// descriptionColumn of descriptionRow), EditFileName (8, upper case, from column 25 of nameRow)
// and EditPassword (20, hidden, from column 46 of nameRow); whichever key ends the form, the
// values are taken as they are. Answers that key (field_key::kEnter, kEsc or kPgDn): Esc
// after a value was refused leaves the dialog.
int RunEntryFields(Tav& tav, int descriptionRow, int descriptionColumn, int nameRow);

// When the entry of `slot` is the active configuration (its extensions equal ActiveAutoexecExt
// / ActiveConfigExt), copies the stored files of the parts it is active for over the root
// files, as one switch of the pair, records its description as the active one and redraws the
// "Active:" lines.
// SaveEntry runs it for a saved entry; the reconciliation menu runs it once it has filled an
// entry it added. The current entry afterwards holds `slot`.
void RefreshRootIfActive(Tav& tav, int slot);

// A value of a form refused: a beep and a window of the dialog pattern on (11, 15, 6, 51) with
// the title and up to three lines from row 13 on, for two seconds, restored afterwards. Called
// from a form: the cursor is hidden while the window shows and visible again afterwards.
void ShowFieldRefusal(Tav& tav, const std::string& title, const std::vector<std::string>& lines);

// The refusal of a file name that is not a DOS base name (see store/dos_name.h): a beep and
// the "Invalid File Name" window for two seconds, restored afterwards. Called from a form: the
// cursor is hidden while the window shows and visible again afterwards.
void ShowInvalidFileName(Tav& tav);

}  // namespace bv
