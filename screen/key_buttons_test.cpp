#include "screen/key_buttons.h"

#include <vector>

#include "screen/input_fixture.h"

namespace bv {
namespace {

constexpr uint8_t kLower = 220, kUpper = 223;
// A background the buttons never use, so that every cell they touch shows.
constexpr uint8_t kGround = 0x11;

class KeyButtonTest : public InputTest {
 protected:
  void Ground() { FillRegion(screen(), 1, 1, 25, 80, kGround, '.'); }
  void ExpectUntouched(int row, int column) {
    EXPECT_EQ(At(row, column), (Cell{'.', kGround})) << "row " << row << " column " << column;
  }
  void ExpectCells(int row, int column, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      EXPECT_EQ(At(row, c), (Cell{static_cast<uint8_t>(text[i]), attr}))
          << "row " << row << " column " << c;
    }
  }
};

// Record 18 reads " Yes" on a face of five cells with its half-block shadow in black on
// light grey; on monochrome the face takes the monochrome pairs 10 and 11 but the shadow
// stays 70h.
TEST_F(KeyButtonTest, DialogButtonFaceAndShadow) {
  struct Case {
    bool colour;
    uint8_t keyAttr, labelAttr;
  };
  for (const Case& c : std::vector<Case>{{true, 0x2E, 0x2B}, {false, 0x0F, 0x07}}) {
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    Start(c.colour);
    Ground();
    ShowKeyButton(screen(), TavKeyLabel(18));
    ExpectCells(16, 20, " Y", c.keyAttr);
    ExpectCells(16, 22, "es", c.labelAttr);
    ExpectCells(16, 24, " ", c.keyAttr);  // the rest of the face in the key pair
    ExpectCells(16, 25, std::string(1, kLower), 0x70);
    ExpectCells(17, 21, std::string(5, kUpper), 0x70);
    ExpectUntouched(16, 19);
    ExpectUntouched(16, 26);
    ExpectUntouched(17, 20);
    ExpectUntouched(17, 26);
    ExpectUntouched(15, 20);
  }
}

// The dialog button ignores the record's colours: record 22 drawn as a button still takes
// pairs 10 and 11, while drawn flat it takes its own pairs 15 and 16 on width cells and casts
// no shadow.
TEST_F(KeyButtonTest, PlainRecordInItsOwnColoursWithoutShadow) {
  Ground();
  screen().colours[15] = ColourPair{4, 0x60};  // make pairs 15/16 differ from 10/11
  screen().colours[16] = ColourPair{1, 0x60};
  ShowKeyPlain(screen(), TavKeyLabel(22));
  ExpectCells(19, 20, "  ENTER", 0x64);
  ExpectCells(19, 27, " to Execute", 0x61);
  ExpectCells(19, 38, "  ", 0x64);  // face of 20 cells: 20 to 39
  ExpectUntouched(19, 40);
  ExpectUntouched(19, 19);
  for (int c = 19; c <= 41; ++c) ExpectUntouched(20, c);

  Ground();
  ShowKeyButton(screen(), TavKeyLabel(22));
  ExpectCells(19, 20, "  ENTER", 0x2E);
  ExpectCells(19, 27, " to Execute", 0x2B);
  ExpectCells(19, 41, std::string(1, kLower), 0x70);
}

// The faces of the command bar stand where the main screen's layout expects them, each
// w cells wide with its shadow right after the face and on row 25.
TEST_F(KeyButtonTest, CommandBarFacesAtTheirColumns) {
  struct Face {
    int first, last;
    std::string text;
  };
  const std::vector<Face> faces{{3, 10, " F4 Dir"},    {13, 20, " F5 Env"},  {23, 31, " F6 Info"},
                                {34, 43, " F7 Setup"}, {46, 54, " F8 Copy"}, {57, 65, " F9 Boot"},
                                {68, 77, " F10 Quit"}};
  struct Case {
    bool colour, dimmed;
    uint8_t keyAttr, labelAttr, shadowAttr;
  };
  const std::vector<Case> cases{{true, false, 0x1E, 0x1B, 0x70},
                                {true, true, 0x13, 0x13, 0x70},
                                {false, false, 0x0F, 0x07, 0x70},
                                {false, true, 0x07, 0x07, 0x70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colour ? "colour" : "monochrome") + (c.dimmed ? " dimmed" : ""));
    Start(c.colour);
    Ground();
    c.dimmed ? DimCommandBar(screen()) : ShowCommandBar(screen());
    std::vector<bool> row24(81, false), row25(81, false);
    for (const Face& f : faces) {
      const int width = f.last - f.first + 1;
      const size_t keyLength = f.text.find(' ', 1);
      const std::string face = f.text + std::string(width - f.text.size(), ' ');
      ExpectCells(24, f.first, face.substr(0, keyLength), c.keyAttr);
      ExpectCells(24, f.first + static_cast<int>(keyLength), f.text.substr(keyLength), c.labelAttr);
      ExpectCells(24, f.first + static_cast<int>(f.text.size()), face.substr(f.text.size()),
                  c.keyAttr);
      ExpectCells(24, f.last + 1, std::string(1, kLower), c.shadowAttr);
      ExpectCells(25, f.first + 1, std::string(width, kUpper), c.shadowAttr);
      for (int col = f.first; col <= f.last + 1; ++col) row24[col] = true;
      for (int col = f.first + 1; col <= f.last + 1; ++col) row25[col] = true;
    }
    for (int col = 1; col <= 80; ++col) {
      if (!row24[col]) ExpectUntouched(24, col);
      if (!row25[col]) ExpectUntouched(25, col);
    }
    ExpectUntouched(23, 3);
  }
}

// Dimming and showing again change colours only: the characters of rows 24 and 25 stay the
// same, and the bar shown again is the bar shown first.
TEST_F(KeyButtonTest, DimmingChangesColoursOnly) {
  Ground();
  ShowCommandBar(screen());
  const TextGrid shown = screen().grid;
  DimCommandBar(screen());
  int recoloured = 0;
  for (int i = 0; i < kScreenCells; ++i) {
    EXPECT_EQ(screen().grid.cells[i].ch, shown.cells[i].ch) << "cell " << i;
    if (screen().grid.cells[i].attr != shown.cells[i].attr) ++recoloured;
  }
  EXPECT_EQ(recoloured, 8 + 8 + 9 + 10 + 9 + 9 + 10);  // the seven faces, not the shadows
  ShowCommandBar(screen());
  EXPECT_EQ(screen().grid.cells, shown.cells);
}

// A dialog button covers width + 1 cells with the key and the label; a bar button and the
// flat one cover width cells. No record's texts run over its face into the shadow.
TEST_F(KeyButtonTest, EveryRecordsTextsFitItsFace) {
  auto faceOf = [](int number) {
    for (int bar : kCommandBarRecords) {
      if (bar == number) return TavKeyLabel(number).width + 0;
    }
    return number == 22 ? TavKeyLabel(number).width + 0 : TavKeyLabel(number).width + 1;
  };
  for (int n = 1; n <= kTavKeyLabelCount; ++n) {
    const KeyLabel& r = TavKeyLabel(n);
    EXPECT_LE(r.keyText.size() + r.labelText.size(), static_cast<size_t>(faceOf(n))) << n;
    EXPECT_LE(r.column + faceOf(n), 80) << n;
    EXPECT_LE(r.row, 24) << n;
  }
  for (int n = 1; n <= kInstallKeyLabelCount; ++n) {
    const KeyLabel& r = InstallKeyLabel(n);
    EXPECT_LE(r.keyText.size() + r.labelText.size(), r.width + 1u) << n;
  }
}

TEST_F(KeyButtonTest, InstallerButton) {
  Ground();
  ShowKeyButton(screen(), InstallKeyLabel(2));
  ExpectCells(18, 50, " ESC", 0x2E);
  ExpectCells(18, 54, " Abort", 0x2B);
  ExpectCells(18, 60, " ", 0x2E);
  ExpectCells(18, 61, std::string(1, kLower), 0x70);
  ExpectCells(19, 51, std::string(11, kUpper), 0x70);
}

}  // namespace
}  // namespace bv
