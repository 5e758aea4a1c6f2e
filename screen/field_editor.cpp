#include "screen/field_editor.h"

namespace bv {

namespace {

// Draws the field in `attr`: the text cut to the width (the cut is kept), one "*" per
// character when masked, padded with the fill character. Field drawing goes through the
// console, so it leaves the library's write position where it was.
void DrawField(Screen& s, const EditField& f, std::string& text, int attr) {
  if (static_cast<int>(text.size()) > f.width) text.resize(f.width);
  std::string shown = f.masked ? std::string(text.size(), '*') : text;
  shown.append(f.width - text.size(), static_cast<char>(s.fieldSettings.fill));
  const int row = s.writeRow, column = s.writeColumn;
  WriteAt(s, f.row, f.column, attr, shown);
  s.writeRow = row;
  s.writeColumn = column;
}

// The character a field of this mode takes for `ch`, or 0 when it takes none.
uint8_t Accepted(char mode, uint8_t ch) {
  switch (mode) {
    case 'U':
      return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
    case 'L':
      return ch;
    case 'N':
      return (ch >= '0' && ch <= '9') || ch == '.' ? ch : 0;
    default:
      return 0;
  }
}

bool EndsVisit(const Screen& s, int code) {
  switch (code) {
    case field_key::kEnter:
    case field_key::kUp:
    case field_key::kPgUp:
    case field_key::kDown:
    case field_key::kPgDn:
      return true;
    case field_key::kEsc:
      return s.fieldSettings.escEnds;
    default:
      return false;
  }
}

void Trim(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

// One visit of a field; answers the key that ended it.
int EditOneField(Screen& s, const EditField& f) {
  const int w = f.width;
  bool insert = false;
  int p = 1;  // cursor cell, 1 = the first one; w + 1 after typing into the last cell
  std::string text = *f.text;
  DrawField(s, f, text, s.fieldSettings.editingAttr);
  PlaceCursor(s, f.row, f.column + p - 1);

  int code = 0;
  for (;;) {
    code = ReadFieldKey(s);
    if (EndsVisit(s, code)) break;
    const int length = static_cast<int>(text.size());
    switch (code) {
      case field_key::kBackspace:
        if (p > 1) {
          // Before a cursor beyond the text there is nothing to delete, only fill.
          if (p - 1 <= length) text.erase(p - 2, 1);
          --p;
          DrawField(s, f, text, s.fieldSettings.editingAttr);
        }
        break;
      case field_key::kDel:
        if (p <= length) text.erase(p - 1, 1);
        DrawField(s, f, text, s.fieldSettings.editingAttr);
        break;
      case field_key::kLeft:
        if (p > 1) --p;
        break;
      case field_key::kRight:
        if (p < w) ++p;
        break;
      case field_key::kHome:
        p = 1;
        break;
      case field_key::kEnd:
        p = length + 1;
        break;
      case field_key::kIns:
        insert = !insert;
        break;
      default:
        if (code >= 28 && code <= 255 && p <= w) {
          const uint8_t ch = Accepted(f.mode, static_cast<uint8_t>(code));
          if (ch == 0) break;
          // A cursor beyond the end of the text: the cells before it become blanks of the
          // text, and the character lands at the cursor in either mode.
          if (p > length + 1) text.append(p - 1 - length, ' ');
          if (insert || p > static_cast<int>(text.size())) {
            text.insert(text.begin() + (p - 1), static_cast<char>(ch));
          } else {
            text[p - 1] = static_cast<char>(ch);
          }
          DrawField(s, f, text, s.fieldSettings.editingAttr);
          if (static_cast<int>(text.size()) == w) s.host.Bell();
          ++p;
        }
        break;
    }
    PlaceCursor(s, f.row, f.column + p - 1);
    SetCursorShape(s, insert ? s.blockShape : s.normalShape);
  }

  if (f.kind > 1) Trim(text);
  DrawField(s, f, text, s.fieldSettings.normalAttr);
  *f.text = text;
  return code;
}

}  // namespace

int ReadFieldKey(Screen& s) {
  const DosKey key = s.host.ReadKey();
  return key.Extended() ? 256 + key.scan : key.ch;
}

void SetFieldColours(Screen& s, uint8_t editingAttr, uint8_t normalAttr, uint8_t fill,
                     bool escEnds) {
  s.fieldSettings.editingAttr = editingAttr;
  s.fieldSettings.normalAttr = normalAttr;
  s.fieldSettings.fill = fill;
  s.fieldSettings.escEnds = escEnds;
  s.fieldSettings.fields.clear();
}

void DeclareField(Screen& s, int column, int row, int width, int kind, std::string& text, char mode,
                  bool masked) {
  if (kind > 2) text.clear();
  s.fieldSettings.fields.push_back(EditField{column, row, width, kind, &text, mode, masked});
}

int EditFields(Screen& s) {
  const std::vector<EditField>& fields = s.fieldSettings.fields;
  const int count = static_cast<int>(fields.size());
  if (count == 0) return field_key::kEnter;
  int current = 0;
  for (;;) {
    const int code = EditOneField(s, fields[current]);
    if ((code == field_key::kEnter && current == count - 1) || code == field_key::kPgDn ||
        code == field_key::kEsc) {
      return code;
    }
    if (code == field_key::kEnter || code == field_key::kDown) {
      current = (current + 1) % count;
    } else if (code == field_key::kUp) {
      current = (current + count - 1) % count;
    }
    // PgUp visits the same field again.
  }
}

void DropFields(Screen& s) { s.fieldSettings.fields.clear(); }

}  // namespace bv
