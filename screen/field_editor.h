// The single-line field editor of every form of both programs (the password question aside).
// A screen declares its fields in the order the user visits them, runs EditFields, and drops
// them again; each field's text goes back into the caller's variable whenever the user leaves
// it, Esc included. The editor reads keys itself as one number and never touches CommandCode.
// The settings and the field list live in s.fieldSettings.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen.h"

namespace bv {

// Key codes of the editor: an ordinary character is its code 1 to 255, an extended key is
// 256 + its scan code.
namespace field_key {
constexpr int kBackspace = 8, kEnter = 13, kEsc = 27;
constexpr int kHome = 327, kUp = 328, kPgUp = 329, kLeft = 331, kRight = 333, kEnd = 335,
              kDown = 336, kPgDn = 337, kIns = 338, kDel = 339;
}  // namespace field_key

// Reads one key (blocking) as an editor key code.
int ReadFieldKey(Screen& s);

// Editing attribute, normal attribute (a field is redrawn in it when left), fill character,
// and whether Esc ends a form; empties the field list.
void SetFieldColours(Screen& s, uint8_t editingAttr, uint8_t normalAttr, uint8_t fill,
                     bool escEnds);

// Appends a field. Note the column comes before the row. kind above 1: leading and trailing
// blanks go when the field is left; above 2: `text` is emptied at once. mode 'U' turns a-z
// into capitals, 'L' takes characters as typed, 'N' takes only digits and '.', any other
// letter takes nothing. A masked field shows one "*" per character. `text` must outlive the
// form.
void DeclareField(Screen& s, int column, int row, int width, int kind, std::string& text, char mode,
                  bool masked = false);

// Runs the form from field 1 and answers the key that ended it: 13 (Enter in the last field),
// 27 (Esc) or 337 (PgDn). Enter and Down go to the next field (after the last to the first),
// Up to the previous one (before the first to the last), PgUp visits the same field again.
// With no field declared it answers 13 at once.
int EditFields(Screen& s);

// Discards all declared fields.
void DropFields(Screen& s);

}  // namespace bv
