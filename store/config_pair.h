// The stored configuration pair: FileName + "." + AutoexecExt and FileName + "." + ConfigExt
// in the home directory, each a DOS text file whose first line is the header
// "REM " + Description + " / AUTOEXEC.BAT" (or " / CONFIG.SYS").
//
// A remark line is a line whose first three characters are exactly "REM" (REMARK and
// REMOVE.EXE count; rem, Rem and " REM" do not). The header is one.
//
// Every rewrite builds the new contents completely and then replaces the file in one step, so
// a failure part-way leaves the file as it was; no work file is used. The two files of a pair
// are rewritten as one (both written out before either is replaced).
//
// The names in the list file are outside input: a damaged or hand-made TAV.DAT may hold a
// FileName such as ..\EVIL or Z:\E. So a record becomes the paths of its stored files in one
// place only, StoredFilePath, which checks the FileName by the rule of the add dialog and the
// extension against the slot's own; a record that fails names no stored file. Lines are read as
// text lines (CR LF, LF or CR; character 26 ends the text; 255 characters kept).
#pragma once

#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <vector>

#include "store/store.h"

namespace bv {

enum class FilePart { Autoexec, Config };

// The bare name of a stored file of the entry: CONFIG3.A03 / CONFIG3.C03.
std::string StoredFileName(const ConfigEntry& entry, FilePart part);

// True when slot n's record names a stored file of that part: its FileName is a DOS base name
// (IsDosBaseName) and the part's extension is the slot's own (A03 / C03 for slot 3).
bool NamesStoredFile(const ConfigEntry& entry, int slot, FilePart part);

// The stored file of a part of slot n's record: HomeDirectory + "\" + StoredFileName. ""
// when the record fails NamesStoredFile: it is then treated as a missing stored file, and
// its name is never followed.
std::string StoredFilePath(const Store& store, const ConfigEntry& entry, int slot, FilePart part);

// StoredFilePath in another directory (the installer's destination, where the converted
// list's stored files lie): directory + "\" + StoredFileName, or "".
std::string StoredFilePathIn(const std::string& directory, const ConfigEntry& entry, int slot,
                             FilePart part);

// StoredFilePath where the stored file must be there to be read or is to be written: a
// record that fails the check ends the program with run-time error 2 (file not found), at
// the caller's address, as a missing stored file would; the report's second line names the
// file the record gives.
std::string RequireStoredFile(const Store& store, const ConfigEntry& entry, int slot, FilePart part,
                              std::source_location site = std::source_location::current());
std::string RequireStoredFileIn(const DosDisk& disk, const std::string& directory,
                                const ConfigEntry& entry, int slot, FilePart part,
                                std::source_location site = std::source_location::current());

// "REM Network / AUTOEXEC.BAT" / "REM Network / CONFIG.SYS".
std::string HeaderLine(const std::string& description, FilePart part);

// Writes the stored file `name` afresh: the header for description and part, then its former
// lines in order less every empty line and every remark line (the old header included), of
// whatever length the file is: the lines stream from the old file into the new one, so memory
// does not grow with the file. A file that does not exist is created holding the header
// alone. Answers whether the file existed.
bool ReheadStoredFile(Store& store, const std::string& name, const std::string& description,
                      FilePart part);

// What ReheadStoredFile writes, without writing it; existed tells whether the file was there.
std::vector<uint8_t> ReheadedBytes(Store& store, const std::string& name,
                                   const std::string& description, FilePart part, bool* existed);

// ReheadStoredFile for both files of a pair, written as one; the results tell whether each
// file existed.
struct PairExisted {
  bool autoexec = false, config = false;
};
PairExisted ReheadStoredPair(Store& store, const std::string& autoexecName,
                             const std::string& configName, const std::string& description);

// Moves the stored pair of slot n from the FileName of `from` to that of `to`, as one: each
// file that is there moves (one that is missing has nothing to move), and when the second
// cannot move the first moves back. Then `record` runs, which writes the entry under its new
// name; should it fail, the pair moves back as well, so that the entry never names files that
// are not there. A failure ends the program with the run-time error report naming the
// operation that failed, not the moves back that followed it.
void MoveStoredPair(Store& store, const ConfigEntry& from, const ConfigEntry& to, int slot,
                    const std::function<void()>& record,
                    std::source_location site = std::source_location::current());

// Adds the lines of source that are not remark lines (blank lines included) at the end of
// target, after the lines target already holds. A missing target is taken as empty; a
// missing source ends the program with run-time error 2.
void AppendWithoutRemarks(Store& store, const std::string& source, const std::string& target);

// Makes sure the stored file `name` starts with the header for description and part: a file
// whose first line already is the header is left untouched (its other remark lines stay, and
// only that line is read); any other gets the header followed by its former lines without
// remark lines (blank lines stay), streamed as ReheadStoredFile streams them. Answers whether
// it rewrote the file. A missing file ends with run-time error 2.
bool RepairHeader(Store& store, const std::string& name, const std::string& description,
                  FilePart part);

// AppendWithoutRemarks from two sources to the two files of a pair, written as one: both
// sources are read before anything is written.
void AppendPairWithoutRemarks(Store& store, const std::string& autoexecSource,
                              const std::string& autoexecTarget, const std::string& configSource,
                              const std::string& configTarget);

// The bytes AppendWithoutRemarks writes: targetBytes (the target's present bytes; empty for a
// missing target) up to a character 26, on a line of their own, then the lines of source
// that are not remark lines. A missing source ends with run-time error 2.
std::vector<uint8_t> WithLinesAppended(Store& store, const std::string& source,
                                       std::vector<uint8_t> targetBytes);

// The bytes of a text file holding the lines, each ended by CR LF.
std::vector<uint8_t> TextFileBytes(const std::vector<std::string>& lines);

// Makes sure both stored files of slot n's entry start with the correct header. A file whose
// first line already is the header is left untouched; any other gets the header followed by
// its former lines without remark lines (blank lines stay). A missing stored file ends with
// run-time error 2. The current entry afterwards holds slot n.
void RepairSlotHeaders(Store& store, int slot);

// RepairSlotHeaders for the first used entry with that FileName; no entry of that name:
// nothing happens (the current entry then holds slot 20). Two entries may share a FileName
// (their extensions differ), so a caller that knows its slot repairs that one.
void RepairHeaders(Store& store, const std::string& fileName);

}  // namespace bv
