/*
 * Fills a grid by hand and checks the rows PlainRows returns, in UTF-8 and in ASCII.
 */
#include "host/terminal/plain_screen.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

void Put(TextGrid& grid, int row, int column, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    grid.At(row, column + static_cast<int>(i)).ch = static_cast<uint8_t>(text[i]);
  }
}

TEST(PlainScreen, TheRowsThatShowAnythingWithoutTheirTrailingBlanks) {
  TextGrid grid;
  Put(grid, 1, 34, "Bootvane v2.62");
  Put(grid, 3, 1, "\xC9\xCD\xBB \xB0");       // a frame corner and a shade
  Put(grid, 4, 1, std::string("\0\xFF", 2));  // blank as well
  Put(grid, 25, 75, "END25");
  // END25 fills columns 75 to 79, so this blank trails it and must be cut.
  grid.At(25, 80).ch = 0xFF;
  EXPECT_EQ(
      PlainRows(grid, true),
      (std::vector<std::string>{std::string(33, ' ') + "Bootvane v2.62",
                                "\u2554\u2550\u2557 \u2591", std::string(74, ' ') + "END25"}));
  // Index 1 is screen row 3, because blank row 2 is skipped.
  EXPECT_EQ(PlainRows(grid, false)[1], "+-+ #");
  EXPECT_TRUE(PlainRows(TextGrid{}, true).empty());
}

}  // namespace
}  // namespace bv
