// TAV's home directory: the directory that holds its setup file TAV.CFG, found along PATH and
// made current at every start, and held for the whole run by a run that may write.
#pragma once

#include "activate/tav.h"

namespace bv {

// Makes current the last PATH directory that holds TAV.CFG.
void LocateHomeDirectory(Tav& tav);

// One program at a time: the home directory (when it holds TAV.CFG) and its drive are held
// for the rest of the run, and what killed runs left there is cleared; a second program ends
// here with ProgramBusy. Every run that may write calls it before it draws or writes.
void HoldHomeForRun(Tav& tav);

}  // namespace bv
