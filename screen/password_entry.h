// The masked password entry and the password dialog "Configuration Password" that every
// password question of TAV uses. Typed characters never show; one "*" stands for each.
#pragma once

#include <initializer_list>
#include <string>

#include "screen/screen.h"

namespace bv {

// Masked entry in the field at (row, column) of `width` cells, which the caller has painted
// in colour pair 7. Keys are read with ReadCommand until CommandCode is one of exitCodes; a
// printable character, digit or blank is appended (when the entry is full it replaces the
// last character), Backspace removes the last one; every other code changes nothing. Answers
// exactly the characters stored; the caller tells Enter from Esc by s.CommandCode.
std::string EnterPassword(Screen& s, int row, int column, int width,
                          std::initializer_list<int> exitCodes);

// The password dialog over rows 10 to 16, columns 19 to 61, restored when it closes (the
// cursor is shown while it is open and hidden afterwards). Accepted (true) only when Enter
// ends an entry that equals `password` exactly; Esc refuses silently, a wrong entry beeps
// once and refuses.
bool AskPassword(Screen& s, const std::string& password);

}  // namespace bv
