/*
 * Runs the field editor on scripted keys and checks the text stored, the key that ended the form,
 * the bells and the cells on the screen. Each form follows the order the editor needs: declare the
 * fields, push the keys, run EditFields, then look at the results. The table tests reuse one
 * Screen, so they drop the fields after each case, because the list keeps pointers to strings that
 * live only as long as the case. One test lets the keys run out on purpose, to see a field in the
 * middle of a visit.
 */
#include "screen/field_editor.h"

#include <vector>

#include "screen/input_fixture.h"

namespace bv {
namespace {

// Tests that set no colours of their own expect these two, so they must match the field settings
// the fixture starts with.
constexpr uint8_t kEditing = 0x5E, kNormal = 0x1B;  // TAV's field colours on colour screens

const DosKey kEnter = Ordinary(13), kEsc = Ordinary(27), kBackspace = Ordinary(8),
             kTab = Ordinary(9), kUp = Extended(scan::kUp), kDown = Extended(scan::kDown),
             kLeft = Extended(scan::kLeft), kRight = Extended(scan::kRight),
             kHome = Extended(scan::kHome), kEnd = Extended(scan::kEnd),
             kIns = Extended(scan::kIns), kDel = Extended(scan::kDel),
             kPgUp = Extended(scan::kPgUp), kPgDn = Extended(scan::kPgDn);

// Turns each character into an ordinary key and appends the keys in `after`. The cast keeps
// characters above 127, such as \x82, at their code of 130 where char is signed. A \r in the text
// is key 13 and so acts as Enter.
std::vector<DosKey> Keys(const std::string& typed, std::vector<DosKey> after = {}) {
  std::vector<DosKey> keys;
  for (char c : typed) keys.push_back(Ordinary(static_cast<uint8_t>(c)));
  keys.insert(keys.end(), after.begin(), after.end());
  return keys;
}

// Joins scripts, so that special keys can stand between typed characters: Keys("", {kIns}) +
// Keys("x", {kEnter}) is Ins, x, Enter.
std::vector<DosKey> operator+(std::vector<DosKey> a, const std::vector<DosKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class FieldEditorTest : public InputTest {
 protected:
  void Push(const std::vector<DosKey>& keys) {
    for (DosKey k : keys) host().PushKey(k);
  }
};

// One field at row 10, column 30 run to its end.
TEST_F(FieldEditorTest, EditingOneField) {
  struct Case {
    const char* name;
    int width, kind;
    char mode;
    std::string initial;
    std::vector<DosKey> keys;  // ending with the key that ends the form
    std::string stored;
    int bells;
  };
  // The bell rings after each accepted character that leaves the text as long as the field. With
  // width 3, the c of abcd fills the field and rings; the cursor is then at cell 4, past the
  // width, so d is dropped without a sound. Inserting x before ABC makes XABC, which drawing cuts
  // to XAB, again with one bell. Four times Right from AB puts the cursor at cell 5, so 5 - 1 - 2
  // = 2 blanks are added before x.
  const std::vector<Case> cases{
      {"a long text is cut to the width", 5, 2, 'L', "ABCDEFGH", {kEnter}, "ABCDE", 0},
      {"U takes a-z as capitals only", 12, 2, 'U', "", Keys("c:\\dos\x82\x84z1-", {kEnter}),
       "C:\\DOS\x82\x84Z1-", 0},
      {"L takes characters as typed", 6, 2, 'L', "", Keys("AbC d", {kEnter}), "AbC d", 0},
      {"N takes digits and the point", 8, 2, 'N', "", Keys("1a2-3.4x.", {kEnter}), "123.4.", 0},
      {"another mode takes nothing", 8, 2, 'X', "", Keys("ab12", {kEnter}), "", 0},
      {"overwrite", 6, 2, 'U', "ABCD", Keys("xy", {kEnter}), "XYCD", 0},
      {"full field beeps, then ignores silently", 3, 2, 'U', "", Keys("abcd", {kEnter}), "ABC", 1},
      {"every accepted key in a full field beeps", 3, 2, 'U', "ABC",
       Keys("x", {kRight}) + Keys("y", {kEnter}), "XBY", 2},
      {"insert pushes the last character out", 3, 2, 'U', "ABC",
       Keys("", {kIns}) + Keys("x", {kEnter}), "XAB", 1},
      {"insert in the middle", 6, 2, 'U', "ABCD", Keys("", {kRight, kIns}) + Keys("x", {kEnter}),
       "AXBCD", 0},
      {"Ins switches back to overwrite", 6, 2, 'U', "ABCD",
       Keys("", {kIns, kIns}) + Keys("x", {kEnter}), "XBCD", 0},
      {"a new visit starts in overwrite mode", 6, 2, 'U', "ABCD",
       Keys("", {kIns, kPgUp}) + Keys("x", {kEnter}), "XBCD", 0},
      {"kind 2 trims both ends, not inside", 12, 2, 'L', "  A  B  ", {kEnter}, "A  B", 0},
      {"trimmed on every ending key", 12, 2, 'L', "  A  ", {kEsc}, "A", 0},
      {"kind 1 keeps the blanks", 12, 1, 'L', "  A  ", {kEnter}, "  A  ", 0},
      {"kind 3 starts empty", 12, 3, 'L', "OLD", Keys("n", {kEnter}), "n", 0},
      {"Tab and other control keys do nothing", 6, 2, 'L', "",
       Keys("a\tb\x01", {Extended(scan::kF1), Extended(scan::kAltA)}) + Keys("c", {kEnter}), "abc",
       0},
      {"Backspace deletes before the cursor", 6, 2, 'L', "ABCD",
       std::vector{kEnd, kBackspace, kLeft, kBackspace, kEnter}, "AC", 0},
      {"Backspace at the first cell", 6, 2, 'L', "AB", std::vector{kBackspace, kEnter}, "AB", 0},
      {"Del under the cursor, the cursor stays", 6, 2, 'L', "ABCD",
       Keys("", {kRight, kDel}) + Keys("x", {kEnter}), "AxD", 0},
      {"Del beyond the text", 6, 2, 'L', "AB", std::vector{kEnd, kDel, kEnter}, "AB", 0},
      {"Home and End", 6, 2, 'L', "AB", Keys("", {kEnd}) + Keys("c", {kHome}) + Keys("x", {kEnter}),
       "xBc", 0},
      {"Left stops at the first cell", 6, 2, 'L', "AB",
       Keys("", {kLeft, kLeft}) + Keys("x", {kEnter}), "xB", 0},
      {"Right stops at the last cell", 3, 1, 'L', "",
       Keys("", {kRight, kRight, kRight, kRight}) + Keys("xy", {kEnter}), "  x", 1},
      // Beyond the end of the text the cells in between become blanks of the text.
      {"typing beyond the text", 8, 2, 'L', "AB",
       Keys("", {kRight, kRight, kRight, kRight}) + Keys("x", {kEnter}), "AB  x", 0},
      {"inserting beyond the text", 8, 2, 'L', "AB",
       Keys("", {kIns, kRight, kRight, kRight, kRight}) + Keys("x", {kEnter}), "AB  x", 0},
      {"typing beyond a text shortened in the visit", 8, 1, 'L', "ABCD",
       Keys("", {kEnd, kBackspace, kBackspace, kRight}) + Keys("x", {kEnter}), "AB x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host().bells = 0;
    std::string text = c.initial;
    DeclareField(screen(), 30, 10, c.width, c.kind, text, c.mode);
    Push(c.keys);
    // Each script ends with Enter or Esc, and with a single field Enter is always Enter in the
    // last field.
    EXPECT_EQ(EditFields(screen()), c.keys.back() == kEsc ? 27 : 13);
    // Without this the next case would run a form of two fields, the first pointing at a string
    // that no longer exists.
    DropFields(screen());
    EXPECT_EQ(text, c.stored);
    EXPECT_EQ(host().bells, c.bells);
    EXPECT_EQ(host().KeysLeft(), 0u);
    // Left in the normal attribute, padded with blanks to its width.
    EXPECT_EQ(Text(10, 30, c.width), c.stored + std::string(c.width - c.stored.size(), ' '));
    // The padding is checked as well as the text, since leaving the field redraws its whole width.
    for (int col = 30; col < 30 + c.width; ++col) EXPECT_EQ(At(10, col).attr, kNormal);
  }
}

// What the field shows while it is being edited: the editing attribute, the cursor one past
// a field just filled, the cursor shapes of both modes, and stars for a masked field.
TEST_F(FieldEditorTest, ScreenWhileEditing) {
  struct Case {
    const char* name;
    bool masked;
    std::string initial;
    std::vector<DosKey> keys;  // no ending key: the run stops when the script is out
    std::string shown;
    int cursorColumn;
    bool block;
  };
  const std::vector<Case> cases{
      {"filled: the cursor stands one past the field", false, "", Keys("abcd"), "ABCD", 34, false},
      {"insert mode has the block cursor", false, "AB", Keys("", {kIns, kRight}), "AB  ", 31, true},
      {"masked: one star a character", true, "PW", Keys("", {kEnd}) + Keys("x"), "***", 33, false},
      {"PgUp visits the same field from its first cell", false, "", Keys("ab", {kPgUp}), "AB", 30,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.initial;
    DeclareField(screen(), 30, 10, 4, 2, text, 'U', c.masked);
    Push(c.keys);
    // The exception leaves the visit before the closing redraw, so the cells and cursor stay as
    // the user would see them while typing. The text is not stored either, which is why only the
    // screen is compared.
    EXPECT_THROW(EditFields(screen()), KeyScriptExhausted);
    DropFields(screen());
    EXPECT_EQ(Text(10, 30, 4), c.shown + std::string(4 - c.shown.size(), ' '));
    for (int col = 30; col < 34; ++col) EXPECT_EQ(At(10, col).attr, kEditing);
    EXPECT_EQ(screen().grid.cursorRow, 10);
    // The cursor column is 30 + p - 1 for cursor cell p. Four typed characters leave p at 5,
    // column 34; End after PW gives 3 and the typed x makes it 4, column 33.
    EXPECT_EQ(screen().grid.cursorColumn, c.cursorColumn);
    // The shape is set after a key handled within the visit. PgUp ends one visit and starts
    // another that has not yet handled a key, so no shape is expected there.
    if (!c.keys.empty() && c.keys.back() != kPgUp) {
      EXPECT_EQ(screen().grid.cursor, c.block ? screen().blockShape : screen().normalShape);
    }
  }
}

TEST_F(FieldEditorTest, MaskedFieldLeftShowsStarsAndStoresText) {
  std::string text = "pw";
  DeclareField(screen(), 46, 14, 20, 2, text, 'L', true);
  // End puts the cursor behind pw, and X and a blank make "pwX ". Kind 2 trims the blank before
  // the last redraw, so three stars remain and not four.
  Push(Keys("", {kEnd}) + Keys("X ", {kEnter}));
  EXPECT_EQ(EditFields(screen()), 13);
  EXPECT_EQ(text, "pwX");
  EXPECT_EQ(Text(14, 46, 20), "***" + std::string(17, ' '));
}

// A form of three fields; each visit types its letter, so the order of visits shows in the
// texts (a visit starts at the first cell in overwrite mode).
TEST_F(FieldEditorTest, MovingBetweenFields) {
  struct Case {
    const char* name;
    std::vector<DosKey> keys;
    int exitKey;
    std::string one, two, three;
  };
  // In the Down case, c is typed in the third field and Down wraps to the first, where d
  // overwrites A; three more Enters then run through to the end. In the Up case the visits go from
  // field 1 to 3 to 2, and the last two Enters leave fields 2 and 3.
  const std::vector<Case> cases{
      {"Enter runs through to the end", Keys("a\rb\rc\r"), 13, "A", "B", "C"},
      {"Down after the last goes to the first", Keys("a\rb\rc", {kDown}) + Keys("d\r\r\r"), 13, "D",
       "B", "C"},
      {"Up before the first goes to the last", Keys("a", {kUp}) + Keys("c", {kUp}) + Keys("b\r\r"),
       13, "A", "B", "C"},
      {"PgUp stays on the field", Keys("a", {kPgUp}) + Keys("b\r\r\r"), 13, "B", "", ""},
      {"PgDn ends the form anywhere", Keys("a", {kPgDn}), 337, "A", "", ""},
      {"Esc ends the form and keeps what was typed", Keys("a\rb", {kEsc}), 27, "A", "B", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string one, two, three;
    DeclareField(screen(), 10, 5, 4, 2, one, 'U');
    DeclareField(screen(), 10, 6, 4, 2, two, 'U');
    DeclareField(screen(), 10, 7, 4, 2, three, 'U');
    // 7 is the command code of F5, a key no case sends, so it survives only if the editor does not
    // set the code.
    screen().CommandCode = 7;
    Push(c.keys);
    EXPECT_EQ(EditFields(screen()), c.exitKey);
    DropFields(screen());
    EXPECT_EQ(one, c.one);
    EXPECT_EQ(two, c.two);
    EXPECT_EQ(three, c.three);
    EXPECT_EQ(host().KeysLeft(), 0u);
    EXPECT_EQ(screen().CommandCode, 7);  // the editor leaves the command reader's code alone
  }
}

TEST_F(FieldEditorTest, EscIgnoredWhenTheFlagIsOff) {
  // Has to come before DeclareField, because setting the colours empties the field list.
  SetFieldColours(screen(), 0x1E, 0x1B, ' ', false);
  std::string text;
  DeclareField(screen(), 10, 5, 4, 2, text, 'U');
  // With the flag off, Esc neither ends the visit nor enters the text, since characters are taken
  // from code 28 up. The b therefore lands right behind the a.
  Push(Keys("a", {kEsc}) + Keys("b\r"));
  EXPECT_EQ(EditFields(screen()), 13);
  EXPECT_EQ(text, "AB");
  EXPECT_EQ(At(5, 10).attr, 0x1B);
}

TEST_F(FieldEditorTest, SettingColoursEmptiesTheList) {
  std::string a, b;
  DeclareField(screen(), 1, 1, 2, 2, a, 'U');
  SetFieldColours(screen(), 0x70, 0x07, ' ', true);
  DeclareField(screen(), 1, 2, 2, 2, b, 'U');
  // One Enter ends the form only if the first field is gone. Had it stayed, x would have gone into
  // it and Enter would have moved on to the second.
  Push(Keys("x\r"));
  EXPECT_EQ(EditFields(screen()), 13);
  EXPECT_EQ(a, "");
  EXPECT_EQ(b, "X");
  // The field was declared with the column first, at column 1 and row 2, while At takes the row
  // first.
  EXPECT_EQ(At(2, 1), (Cell{'X', 0x07}));
}

}  // namespace
}  // namespace bv
