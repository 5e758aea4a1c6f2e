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

}  // namespace bv
