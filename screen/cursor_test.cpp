/*
 * Checks the cursor's shape, visibility and position as they stand in the screen's grid. The
 * shape's start line carries two visibility bits beside the scan line number, and the tests show
 * that hiding, showing and choosing a type change the right part of it.
 */
#include <gtest/gtest.h>

#include "host/virtual_host.h"
#include "screen/screen.h"

namespace bv {
namespace {

// StartScreenLibrary runs before each test body, so the tests work on a screen that has been set
// up.
struct CursorTest : testing::Test {
  VirtualHost host{"C=" + testing::TempDir(), testing::TempDir()};
  Screen s{host};
  void SetUp() override { StartScreenLibrary(s); }
};

TEST_F(CursorTest, ShowAfterHideGivesBackTheScanLines) {
  // The last shape has bit 6 set in its start line. Hiding turns 0x46 into 0x26 and showing gives
  // 0x06, which is why the expected values keep only the low five bits.
  const std::vector<CursorShape> shapes = {{6, 7}, {0, 7}, {11, 12}, {0, 13}, {3, 5}, {0x46, 7}};
  for (const CursorShape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << int(shape.start) << "-" << int(shape.end));
    SetCursorShape(s, shape);
    HideCursor(s);
    EXPECT_TRUE(s.grid.cursor.Hidden());
    EXPECT_EQ(s.grid.cursor.start & 0x1F, shape.start & 0x1F);
    EXPECT_EQ(s.grid.cursor.end, shape.end);
    ShowCursor(s);
    EXPECT_EQ(s.grid.cursor, (CursorShape{static_cast<uint8_t>(shape.start & 0x1F), shape.end}));
  }
}

TEST_F(CursorTest, VisibilityComesFromBits13And14OfTheValue) {
  struct Case {
    uint16_t value;
    uint8_t start;
  };
  // Present shape: lines 6 to 7, visible.
  const std::vector<Case> cases = {
      {0x0000, 0x06}, {0x2000, 0x26}, {0x4000, 0x46},
      {0x6000, 0x66}, {0x2607, 0x26},  // a hidden start-up shape passed as the value
      {0x0B0C, 0x06},                  // a visible one; its own scan lines are not taken
      {0x9F1F, 0x06},                  // other bits are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.value);
    // The shape is set afresh for each case, so no visibility bit is carried over from the case
    // before.
    SetCursorShape(s, CursorShape{6, 7});
    SetCursorVisibility(s, c.value);
    EXPECT_EQ(s.grid.cursor, (CursorShape{c.start, 7}));
  }
}

TEST_F(CursorTest, CursorTypesFollowTheAdapter) {
  struct Case {
    bool colourDisplay;
    int kind;
    CursorShape shape;
  };
  const std::vector<Case> cases = {
      {true, 3, {6, 7}},
      {true, 2, {0, 7}},
      {false, 3, {12, 13}},
      {false, 2, {0, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colourDisplay << " kind " << c.kind);
    VirtualHost machine{"C=" + testing::TempDir(), testing::TempDir()};
    // The display is chosen before StartScreenLibrary runs, and each case has its own machine, so
    // no adapter setting is shared.
    machine.SetColour(c.colourDisplay);
    Screen screen{machine};
    StartScreenLibrary(screen);
    // Starting from a hidden cursor shows that choosing a type replaces the whole start line,
    // visibility bits included.
    HideCursor(screen);
    SetCursorType(screen, c.kind);
    EXPECT_EQ(screen.grid.cursor, c.shape);
  }
  SetCursorType(s, 1);
  EXPECT_TRUE(s.grid.cursor.Hidden());
}

TEST_F(CursorTest, CursorGoesToTheCellAfterTheLastWrite) {
  PlaceCursor(s, 20, 70);
  EXPECT_EQ(s.grid.cursorRow, 20);
  EXPECT_EQ(s.grid.cursorColumn, 70);
  // The text has 18 characters, so from column 21 the next free cell is column 39. The cursor was
  // put elsewhere first, so only CursorToWritePosition can bring it there.
  WriteAt(s, 12, 21, 0x70, "Delete it (Y/N) ? ");
  CursorToWritePosition(s);
  EXPECT_EQ(s.grid.cursorRow, 12);
  EXPECT_EQ(s.grid.cursorColumn, 39);
}

}  // namespace
}  // namespace bv
