// The configuration store of both programs: the setup file TAV.CFG with the one setup record
// the program keeps in memory, the configuration list file TAV.DAT with the current entry,
// and the results of the last root comparison. One Store per program, passed by reference.
//
// Every file operation goes through the host's DosDisk and is checked at once; a failure ends
// the program with the run-time error report (RunError / Check), so none of these operations
// returns an error code.
//
// File names without a directory are those of the current directory, which start-up has made
// the home directory.
#pragma once

#include <functional>
#include <string>

#include "host/host.h"
#include "store/config_entry.h"
#include "store/setup_record.h"

namespace bv {

struct Store {
  explicit Store(Host& h) : host(h) {}
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Host& host;
  SetupRecord setup;  // the one setup record in memory
  ConfigEntry entry;  // the current entry: every slot read replaces it, every slot write writes it

  // Results of the last CompareWithRoot; they keep their values until the next comparison or
  // until a caller clears them.
  bool AutoexecDiffers = false;
  bool ConfigDiffers = false;
  bool BothDiffer = false;

  // Between OpenStore and CloseStore.
  bool isOpen = false;
  // The two store files. Named without a directory, so they are the current directory's;
  // the installer may point them at its destination (DestinationPath + "\TAV.CFG").
  std::string setupFileName = "TAV.CFG";
  std::string listFileName = "TAV.DAT";
  // The two files kept open for the run: every record read is one read of an open file.
  KeptFile setupFile, listFile;
  // The setup record in memory holds a change that LoadSetup has not written yet (the count
  // of this start): WritePendingSetupRecord writes it, and so does every write of the record
  // and CloseStore. Until then the record in memory is the newest, and reading the setup
  // record keeps it.
  bool setupWritePending = false;
};

// Opens the store: both files must exist and be readable (the setup file holding its record
// of 264 bytes, the list file of 128-byte records). A missing or unreadable file ends the
// program with its DOS error (2, 3, 5). The installation check of start-up runs first, so a
// missing setup file never reaches it on the ordinary path.
void OpenStore(Store& store);

// Opens the store for reading alone, as the commands that only look (tav --list, --diff,
// --check) need it: both files must exist and be readable, and may be read-only. The store
// must not be written then.
void OpenStoreForReading(Store& store);

// Opens one store file (the setup file or the list file, by its name in the store) for
// reading and writing and keeps it open: a file that is missing ends the program with
// run-time error 2, one that cannot be read or written with its DOS error. OpenStore opens
// both files so, and every write of a record opens its file again first (the kept file is the
// one the name names then), so a file gone since OpenStore is never made anew (a list file
// made anew would hold fewer than 20 records).
void OpenStoreFile(Store& store, const std::string& name);

// Closes the store, writing a setup record still pending first. Closing a store that is not
// open ends with run-time error 103, as closing a file that is not open does.
void CloseStore(Store& store);

// Reads record 0 of the setup file into store.setup. A file shorter than 264 bytes ends with
// run-time error 100; a store that is not open with 103. While a write of the record is
// pending the record in memory is kept: it is what the file is about to hold.
void ReadSetupRecord(Store& store);

// Reopens the setup file and writes store.setup as its record 0. The file is replaced in one
// step, so a failure leaves the record as it was before.
void WriteSetupRecord(Store& store);

// The start-up step of every interactive start, after OpenStore:
//  1. reads the setup record;
//  2. when HomeDirectory differs from the current directory, records the current directory
//     and writes the record;
//  3. when RunCount is 0 and firstRunSetup is given, runs it and stores the boot drive it
//     answers in BootDrive (cut to 30 characters); without it the start is counted like any
//     other and BootDrive stays as it is;
//  4. adds 1 to RunCount and writes the record.
// A program end inside firstRunSetup leaves RunCount at 0, so the next start runs it again.
//
// With deferCount the write of step 4 is left pending (store.setupWritePending) when it is
// the only one, so that the caller can put its first screen up before the record's synced
// replacement. It is deferred only when RunCount was 1 or more: a count lost with a program
// killed before the write leaves RunCount 1 or more, which decides nothing (the first-run
// set-up and the setup screen come at 0 and 1 only), while the first run's count is written
// at once.
//
// A current directory longer than HomeDirectory's 30 characters cannot be recorded: a cut
// path would name another directory and the stored files would be looked for in the wrong
// place. Start-up refuses to run from such a directory before it gets here; should one ever
// arrive, LoadSetup ends with run-time error 3 (path not found) before it writes anything,
// rather than recording a cut path.
void LoadSetup(Store& store, const std::function<std::string()>& firstRunSetup,
               bool deferCount = false);

// Writes the setup record when a write of it is pending (LoadSetup with deferCount).
void WritePendingSetupRecord(Store& store);

// The name of a file in a DOS directory: directory + "\" + name, with no second backslash
// when the directory is a root (C:\).
std::string InDirectory(const std::string& directory, const std::string& name);

// InDirectory for the home directory (HomeDirectory).
std::string InHomeDirectory(const Store& store, const std::string& name);

}  // namespace bv

// The store's other operations, so that one include gives them all.
#include "store/config_list.h"
#include "store/config_pair.h"
#include "store/file_transfer.h"
