#include "doc/grid_svg.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

TEST(GridSvgTest, CellsAreDrawnInTheirColoursAtTheirPlaces) {
  TextGrid grid;
  grid.cursor = CursorShape{0x20, 0};                    // hidden
  for (Cell& cell : grid.cells) cell = Cell{' ', 0x1F};  // white on blue
  // Row 2 from column 3: "<&" yellow on red, then a CP437 line character, then a blinking
  // attribute, drawn without its blink bit.
  grid.At(2, 3) = Cell{'<', 0x4E};
  grid.At(2, 4) = Cell{'&', 0x4E};
  grid.At(2, 5) = Cell{0xC4, 0x4E};
  grid.At(2, 6) = Cell{'x', 0xCE};
  const std::string svg = SvgOfGrid(grid);

  EXPECT_NE(svg.find("width=\"720\" height=\"450\""), std::string::npos);
  // Row 1 is one blue rectangle; row 2 turns red at column 3, for four cells.
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"720\" height=\"18\" fill=\"#0000aa\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"18\" y=\"18\" width=\"36\" height=\"18\" fill=\"#aa0000\"/>"),
            std::string::npos)
      << svg;
  // The blank rows have no text; the four characters are one run, escaped, each at its cell.
  EXPECT_NE(svg.find("<text y=\"32\" fill=\"#ffff55\" x=\"18 27 36 45\">&lt;&amp;\u2500x</text>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find("<text y=\"14\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("height=\"2\""), std::string::npos) << "a hidden cursor is drawn";

  grid.cursor = CursorShape{6, 7};
  grid.cursorRow = 3;
  grid.cursorColumn = 2;
  EXPECT_NE(
      SvgOfGrid(grid).find("<rect x=\"9\" y=\"51\" width=\"9\" height=\"2\" fill=\"#ffffff\"/>"),
      std::string::npos);
}

}  // namespace
}  // namespace bv
