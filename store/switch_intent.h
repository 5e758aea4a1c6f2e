// The intent record of a switch of the active pair: TAV.SWI in the home directory, written and
// synced before the first root file is replaced and removed once the setup record names the
// pair the root holds. A run that finds one finishes or undoes the switch an earlier run began
// and did not end (a KILL, a power cut, a setup record that could not be written).
//
// The file is text, one field a line (CR LF), bytes below 32 and '%' written as %XX:
//   TAV SWITCH 1
//   the boot drive (C:\)
//   the active description, AUTOEXEC and CONFIG extensions the record names before
//   the active description, AUTOEXEC and CONFIG extensions it names afterwards
//   the stored AUTOEXEC and CONFIG files copied to the root ("": that root file stays)
//   the root AUTOEXEC.BAT and CONFIG.SYS before: "size year month day hour minute second",
//     or "-" where there was none
//   FORWARD when the stored pair was changed before the switch (the save of the active
//     entry re-heads it), so that the root can only be brought forward to it; else BOTH
//   END
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/disk/dos_stamp.h"
#include "store/store.h"

namespace bv {

// A root file as the switch found it: whether it was there, its size and DOS stamp.
struct RootFileState {
  bool present = false;
  uint32_t size = 0;
  DosStamp stamp;
};

// The three fields of the setup record that name the active configuration.
struct ActiveFields {
  std::string description, autoexecExt, configExt;
};

struct SwitchIntent {
  std::string bootDrive;
  ActiveFields from, to;
  std::string storedAutoexec, storedConfig;
  RootFileState rootAutoexec, rootConfig;
  // The stored pair changed before the switch began: a root that still holds the former pair
  // no longer matches any stored pair, so an interrupted switch is made again, never undone.
  bool forwardOnly = false;
};

// True when the root file is the one the state describes (a size and a DOS stamp tell, as they
// tell a root file from its stored file).
bool SameRootFile(const RootFileState& now, const RootFileState& then);

// The intent record's DOS path: TAV.SWI beside the store's setup file.
std::string SwitchIntentPath(const Store& store);

// The root file now: kDosOk (a file that is not there is not present) or the DOS error of the
// look.
int ReadRootFileState(const DosDisk& disk, const std::string& path, RootFileState* state);
// The same, where any other failure ends the program with its run-time error.
RootFileState LookAtRootFile(Store& store, const std::string& path);

// Writes the intent record in one synced replacement (a failure ends the program with its
// run-time error, nothing else written) and removes it.
void WriteSwitchIntent(Store& store, const SwitchIntent& intent);
void DropSwitchIntent(Store& store);

// The rename of an entry moves its stored pair to new names under an intent record of its own
// kind in the same file (first line "TAV MOVE 1", then the slot, the file name the slot is
// written with, each move as two lines, from and to, and END). A run ended between the moves,
// or before the slot names the new name, is settled by the next start from the slot as the
// list file holds it: the files go to the names it gives.
struct PairMoveIntent {
  int slot = 0;
  std::string toFileName;
  std::vector<std::pair<std::string, std::string>> moves;  // DOS paths, from and to
};
std::string PairMoveIntentText(const PairMoveIntent& intent);
bool ParsePairMoveIntent(const std::vector<std::string>& lines, PairMoveIntent* intent);
// Written and synced in one replacement as WriteSwitchIntent writes its record.
void WritePairMoveIntent(Store& store, const PairMoveIntent& intent);

// The text of an intent record and back; false for a text that is not one.
std::string SwitchIntentText(const SwitchIntent& intent);
bool ParseSwitchIntent(const std::vector<std::string>& lines, SwitchIntent* intent);

// What the next run does with an intent record it finds, from what the root holds now.
enum class IntentOutcome {
  kFinished,  // the root holds the new pair: the record is written to name it
  kUndone,    // the root holds the pair from before, whole: the intent goes
  kRedone,    // anything else (one file of each): the stored pair is copied again
  kMoved,     // a move of a stored pair: its files are under the names the slot gives
};

// Finishes or undoes the switch an intent record beside the setup file names, when there is
// one and no running program holds the home directory (that program is in the middle of it).
// Opens the store for the while when it is not open. Answers whether there was one to handle
// (and how in *outcome).
bool FinishInterruptedSwitch(Store& store, IntentOutcome* outcome = nullptr);

}  // namespace bv
