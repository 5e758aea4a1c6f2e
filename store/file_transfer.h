// Copying files with their stamps, the read-only handling of the root files and the root
// comparison. A configuration is active when the root files hold copies of its stored pair;
// because every copy carries its source's stamp, a root file matches its stored file when
// both have the same size and the same DOS stamp, without reading the contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/store.h"

namespace bv {

// Copies source over target: the target ends with the source's bytes and stamp. The target is
// replaced in one step, carrying the stamp, so it is never seen half-written. A missing source
// or a target that cannot be written (read-only, a directory, a full disk) ends the program
// with its run-time error.
void CopyFileWithStamp(Store& store, const std::string& source, const std::string& target);

// Several copies or rewrites that belong together (the root pair, a stored pair) are made as
// one: every new file is written out beside its target before the first target is replaced,
// and the targets are replaced back to back. A failure leaves every target as it was and
// ends the program with its run-time error.
struct FileCopy {
  std::string source, target;
};
void CopyFilesWithStamp(Store& store, const std::vector<FileCopy>& copies);
struct FileContents {
  std::string path;
  std::vector<uint8_t> bytes;
};
void ReplaceFilesTogether(Store& store, const std::vector<FileContents>& files);

// True when the file exists and has the read-only attribute.
bool IsReadOnly(Store& store, const std::string& path);

// Sets the file's attributes to exactly value, which is attr::kReadOnly or attr::kArchive
// (any other value changes nothing). A failure, a missing file for instance, is ignored.
void SetAttributes(Store& store, const std::string& path, uint8_t value);

// Copies a stored file over a root file: a read-only root file is made writable first, and
// afterwards it is made read-only when RootReadOnly of the setup record in memory is "Y"
// (callers read the record before). A missing stored file ends with run-time error 2.
void CopyToRoot(Store& store, const std::string& stored, const std::string& root);

// CopyToRoot for the root pair as one: storedAutoexec over BootDrive + "AUTOEXEC.BAT" and
// storedConfig over BootDrive + "CONFIG.SYS" ("" leaves that root file alone). Both sources
// are checked and both copies written out before either root file is replaced, so the root
// holds one configuration or the other, never half of each.
void CopyPairToRoot(Store& store, const std::string& storedAutoexec,
                    const std::string& storedConfig);
// The same for the root files of bootDrive, for the first run, which has found the boot drive
// before the setup record holds it.
void CopyPairToRootOf(Store& store, const std::string& bootDrive, const std::string& storedAutoexec,
                      const std::string& storedConfig);

// Compares the active configuration (ActiveDescription of the setup record, read afresh) with
// the root files BootDrive + "AUTOEXEC.BAT" and BootDrive + "CONFIG.SYS" by size and stamp and
// sets store.AutoexecDiffers, store.ConfigDiffers and store.BothDiffer. A missing root file
// differs. When no slot holds ActiveDescription nothing is compared, no file is touched and
// the three results keep their values. Afterwards an existing root file is read-only exactly
// when RootReadOnly is "Y", and the current entry holds the active configuration's slot. A
// missing stored file ends with run-time error 2.
void CompareWithRoot(Store& store);

}  // namespace bv
