// The check of a configuration pair's file name, typed by the user or read from the list
// file. The name becomes the base of two file names in the home directory (NAME.A03,
// NAME.C03), so it must be a plain DOS base name: anything else would name another directory
// or no file at all.
#pragma once

#include <string>

namespace bv {

// True when name is a DOS base name: 1 to 8 characters, no blank, no control character and
// none of \ / : * ? " < > | . + , ; = [ ], and not the name of a DOS device (NUL, CON, ...).
bool IsDosBaseName(const std::string& name);

// True when name is a DOS file name of 8.3 form: a base name as IsDosBaseName takes it, then
// optionally a point and an extension of at most 3 such characters ("README." is README). The
// store makes no file of any other name: a name made from a damaged record's text (a boot
// drive of 30 characters before AUTOEXEC.BAT) would otherwise become a long host name on a
// directory drive, a name no DOS program could open.
bool IsDosFileName(const std::string& name);

}  // namespace bv
