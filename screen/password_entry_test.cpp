/*
 * Drives the masked entry and the password dialog with scripted keystrokes and checks the returned
 * value, the command code, the bell count and the cells left on screen. Keys are queued on the
 * virtual host before the call under test, which then consumes them without waiting. The dialog
 * tests reuse the entry fixture's key helpers but start from a painted backdrop with a hidden
 * cursor.
 */
#include "screen/password_entry.h"

#include <vector>

#include "screen/command_input.h"
#include "screen/input_fixture.h"

namespace bv {
namespace {

constexpr uint8_t kFieldAttr = 0x1B;  // colour pair 7 on a colour screen

class PasswordTest : public InputTest {
 protected:
  void Push(const std::vector<DosKey>& keys) {
    for (DosKey k : keys) host().PushKey(k);
  }
  std::string Enter() {
    // EnterPassword expects a painted field; repainting also clears the stars of the previous
    // case.
    FillRegion(screen(), 12, 38, 1, 20, kFieldAttr, ' ');
    return EnterPassword(screen(), 12, 38, 20, {cmd::kEnter, cmd::kEsc});
  }
};

std::vector<DosKey> Typed(const std::string& text) {
  std::vector<DosKey> keys;
  // Control characters in the text become keys too: "\r" is the same key as kEnterKey and "\b" the
  // same as kBackspace. The cast keeps characters above 127 from turning negative.
  for (char c : text) keys.push_back(Ordinary(static_cast<uint8_t>(c)));
  return keys;
}

std::vector<DosKey> operator+(std::vector<DosKey> a, const std::vector<DosKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const DosKey kEnterKey = Ordinary(13), kEscKey = Ordinary(27), kBackspace = Ordinary(8);

TEST_F(PasswordTest, Entry) {
  struct Case {
    const char* name;
    std::vector<DosKey> keys;
    std::string entry;
    // The command code expected at the end, not the key's character: Esc is character 27 but ends
    // with 29.
    int code;
  };
  // Exactly fills the 20-cell field. With "XY" typed after it, X replaces the final 9 and Y then
  // replaces X, leaving the first 19 characters plus Y.
  const std::string twenty = "abcdefghij0123456789";
  const std::vector<Case> cases{
      {"plain", Typed("Secret1") + std::vector{kEnterKey}, "Secret1", 13},
      {"nothing typed", {kEnterKey}, "", 13},
      {"twenty kept", Typed(twenty) + std::vector{kEnterKey}, twenty, 13},
      {"a 21st replaces the 20th", Typed(twenty + "XY") + std::vector{kEnterKey},
       twenty.substr(0, 19) + "Y", 13},
      {"Backspace on empty", std::vector{kBackspace, kBackspace} + Typed("ab\r"), "ab", 13},
      {"Backspace removes the last", Typed("abc\b\bd\r"), "ad", 13},
      {"a blank is stored", Typed("a b\r"), "a b", 13},
      {"trailing blank kept", Typed("pw \r"), "pw ", 13},
      {"Tab ignored", Typed("a\tb\r"), "ab", 13},
      {"cursor keys ignored",
       Typed("a") +
           std::vector{Extended(scan::kLeft), Extended(scan::kHome), Extended(scan::kDel)} +
           Typed("b\r"),
       "ab", 13},
      {"Esc ends too", Typed("abc") + std::vector{kEscKey}, "abc", 29},
      // Keys outside the table act by the code of the key before them.
      {"after Backspace an untranslated key removes again",
       Typed("abc\b") + std::vector{Extended(scan::kAltX)} + Typed("\r"), "a", 13},
      {"after a printable key an untranslated key is stored by its own character",
       Typed("a") + std::vector{Ordinary(1)} + Typed("\r"), "a\x01", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Push(c.keys);
    EXPECT_EQ(Enter(), c.entry);
    EXPECT_EQ(screen().CommandCode, c.code);
    // A leftover key would also leak into the next case, since all cases share one host.
    EXPECT_EQ(host().KeysLeft(), 0u);
    // Only stars show, one per character, in the field's colours.
    EXPECT_EQ(Text(12, 38, 20),
              std::string(c.entry.size(), '*') + std::string(20 - c.entry.size(), ' '));
    for (int col = 38; col < 58; ++col) EXPECT_EQ(At(12, col).attr, kFieldAttr);
    EXPECT_EQ(screen().grid.cursorRow, 12);
    // The cursor follows the last star, but a full entry would put it at 38 + 20 = 58, so it stays
    // on the field's last cell, 57.
    EXPECT_EQ(screen().grid.cursorColumn, std::min<int>(38 + c.entry.size(), 57));
  }
}

// The code that led to the entry decides for an untranslated first key: after Enter it ends
// the entry at once.
TEST_F(PasswordTest, UntranslatedFirstKeyActsByTheCodeBefore) {
  screen().CommandCode = cmd::kEnter;
  Push({Extended(scan::kAltX), Ordinary('a')});
  EXPECT_EQ(Enter(), "");
  // The unread 'a' shows that the entry ended on the first key.
  EXPECT_EQ(host().KeysLeft(), 1u);
}

class PasswordDialogTest : public PasswordTest {
 protected:
  void SetUp() override {
    PasswordTest::SetUp();
    // The patterned backdrop makes cells that are not restored show up in the comparison.
    PaintBackdrop(screen());
    HideCursor(screen());
  }
};

TEST_F(PasswordDialogTest, AcceptsOnlyTheExactPassword) {
  struct Case {
    std::string typed;
    DosKey end;
    bool accepted;
    int bells;
  };
  // Esc refuses even the right password, without a bell. In the last case Backspace removes the x,
  // so the t completes "Secret".
  const std::vector<Case> cases{
      {"Secret", kEnterKey, true, 0},    {"secret", kEnterKey, false, 1},
      {"Secret ", kEnterKey, false, 1},  {"Secre", kEnterKey, false, 1},
      {"", kEnterKey, false, 1},         {"Secret", kEscKey, false, 0},
      {"Secrex\bt", kEnterKey, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TextGrid before = screen().grid;
    // The bell count carries over between cases unless cleared.
    host().bells = 0;
    Push(Typed(c.typed) + std::vector{c.end});
    EXPECT_EQ(AskPassword(screen(), "Secret"), c.accepted);
    EXPECT_EQ(host().bells, c.bells);
    EXPECT_EQ(screen().grid.cells, before.cells);  // the rectangle is put back
    EXPECT_TRUE(screen().grid.cursor.Hidden());
  }
}

// The dialog as the user sees it while it waits for the first key.
TEST_F(PasswordDialogTest, Layout) {
  Push(Typed("ab"));
  // No ending key is queued, so the read after "b" throws and leaves the dialog on screen for the
  // checks below.
  EXPECT_THROW(AskPassword(screen(), "x"), KeyScriptExhausted);
  EXPECT_EQ(Text(10, 19, 42),
            std::string(10, ' ') + "Configuration Password" + std::string(10, ' '));
  EXPECT_EQ(At(10, 29).attr, 0x1E);
  EXPECT_EQ(At(10, 20).ch, ' ');  // no window mark
  EXPECT_EQ(Text(12, 22, 16), "Enter Password: ");
  EXPECT_EQ(At(12, 22).attr, 0x70);
  // Twenty field cells, columns 38 to 57, and one blank cell after them.
  EXPECT_EQ(Text(12, 38, 21), "**" + std::string(18, ' ') + " ");
  // Agrees with key record 38: column 23, width 15, so a face of 16 cells and the shadow character
  // at column 39.
  EXPECT_EQ(Text(14, 23, 17), " Enter Continue \xDC");
  EXPECT_EQ(Text(14, 47, 11), " ESC Exit \xDC");
  // Shadow: column 61 from row 11, row 16 from column 20, darkened over the backdrop.
  EXPECT_EQ(At(10, 61), (Cell{176, 0x1F}));
  EXPECT_EQ(At(11, 61), (Cell{176, 0x08}));
  EXPECT_EQ(At(16, 20), (Cell{176, 0x08}));
  EXPECT_EQ(At(16, 19), (Cell{176, 0x1F}));
  EXPECT_FALSE(screen().grid.cursor.Hidden());
  // Two stars from column 38 put the cursor at 40.
  EXPECT_EQ(screen().grid.cursorColumn, 40);
}

}  // namespace
}  // namespace bv
