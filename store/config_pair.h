// The stored configuration pair: FileName + "." + AutoexecExt and FileName + "." + ConfigExt
// in the home directory, each a DOS text file whose first line is the header
// "REM " + Description + " / AUTOEXEC.BAT" (or " / CONFIG.SYS").
//
// A remark line is a line whose first three characters are exactly "REM" (REMARK and
// REMOVE.EXE count; rem, Rem and " REM" do not). The header is one.
//
// Every rewrite builds the new contents completely and then replaces the file in one step, so
// a failure part-way leaves the file as it was; no work file is used. Lines are read as text
// lines (CR LF, LF or CR; character 26 ends the text; 255 characters kept).
#pragma once

#include <string>

#include "store/store.h"

namespace bv {

enum class FilePart { Autoexec, Config };

// The bare name of a stored file of the entry: CONFIG3.A03 / CONFIG3.C03.
std::string StoredFileName(const ConfigEntry& entry, FilePart part);

// "REM Network / AUTOEXEC.BAT" / "REM Network / CONFIG.SYS".
std::string HeaderLine(const std::string& description, FilePart part);

// Writes the stored file `name` afresh: the header for description and part, then its former
// lines in order less every empty line and every remark line (the old header included), of
// whatever length the file is. A file that does not exist is created holding the header
// alone. Answers whether the file existed.
bool ReheadStoredFile(Store& store, const std::string& name, const std::string& description,
                      FilePart part);

// Adds the lines of source that are not remark lines (blank lines included) at the end of
// target, after the lines target already holds. A missing target is taken as empty; a
// missing source ends the program with run-time error 2.
void AppendWithoutRemarks(Store& store, const std::string& source, const std::string& target);

// Makes sure the stored file `name` starts with the header for description and part: a file
// whose first line already is the header is left untouched (its other remark lines stay); any
// other gets the header followed by its former lines without remark lines (blank lines stay).
// Answers whether it rewrote the file. A missing file ends with run-time error 2.
bool RepairHeader(Store& store, const std::string& name, const std::string& description,
                  FilePart part);

// Makes sure both stored files of the used entry with that FileName start with the correct
// header. A file whose first line already is the header is left untouched; any other gets the
// header followed by its former lines without remark lines (blank lines stay). No entry of
// that name: nothing happens. A missing stored file ends with run-time error 2. The current
// entry afterwards holds the slot found (slot 20 when none was).
void RepairHeaders(Store& store, const std::string& fileName);

}  // namespace bv
