// The configuration list file TAV.DAT: 20 slots of 128 bytes, slot n being record n - 1, and
// the current entry (store.entry) every slot read replaces.
//
// Lookups go through the slots from the first given slot to 20 with ReadSlot and stop at the
// first that passes the test, so the lowest slot wins. They answer the slot number, 0 when no
// slot passed; after a failed lookup the current entry holds slot 20, after a successful one
// the slot found. Tests are exact comparisons (length, characters, case).
//
// A list file with fewer than 20 records makes the first read past its end end the program
// with run-time error 100.
#pragma once

#include <string>

#include "host/disk/dos_disk.h"
#include "store/store.h"

namespace bv {

// Reads slot n (1 to 20) into the current entry.
void ReadSlot(Store& store, int n);
// Reopens the list file and writes the current entry as slot n. The list file holds the
// passwords as text, so it is always written readable and writable by its owner only; it is
// replaced in one step.
void WriteSlot(Store& store, int n);

// The lowest slot whose Description equals text (an empty text finds the lowest free slot).
int FindSlotByDescription(Store& store, const std::string& text);

// The lowest used slot whose FileName equals name. Free slots are passed over: a deleted
// configuration keeps its FileName, and must never be activated by it from the command line
// or have its files repaired.
int FindSlotByFileName(Store& store, const std::string& name);

// The search of the delete dialog: from startSlot up to slot 20, the first slot whose
// FileName equals name; includeFree also finds free slots (the slot just freed, whose other
// fields are unchanged). FindSlotByFileName is FindSlotByFileNameFrom(store, name, 1, false).
int FindSlotByFileNameFrom(Store& store, const std::string& name, int startSlot, bool includeFree);

// The lowest slot whose AutoexecExt equals ext; free slots count too.
int FindSlotByAutoexecExt(Store& store, const std::string& ext);

// The lowest free slot (empty Description); 0 when the list is full.
int FindFreeSlot(Store& store);

// Rewrites the sizes, times and dates of every used slot from its stored files
// (StoredFilePath). A stored part that is missing, or that the record names no stored file
// for, gets size 0 and empty time and date texts. Free slots are neither read for stamps
// nor rewritten.
void RefreshStamps(Store& store);

// The stamp texts: hh:mm:ss on the 24-hour clock (09:05:04) and mm/dd/yy with the last two
// digits of the year (01/03/92).
std::string StampTimeText(const DosStamp& stamp);
std::string StampDateText(const DosStamp& stamp);

}  // namespace bv
