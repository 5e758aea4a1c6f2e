/*
 * Checks, without starting curses, how LookOf turns a DOS attribute byte into a terminal look and
 * how CursorVisibility turns scan lines into a curses cursor level. Each test walks a table of
 * inputs and expected results. The colour test compares whole CellLook values, while the
 * monochrome test compares the five video flags and leaves the colour numbers unchecked.
 */
#include "host/terminal/terminal_drawing.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace bv {
namespace {

// Reverse, underline and blank keep their false defaults, so comparing with this look also
// requires that a colour terminal sets none of them.
CellLook Look(short fg, short bg, bool bold = false, bool blink = false) {
  CellLook l;
  l.foreground = fg;
  l.background = bg;
  l.bold = bold;
  l.blink = blink;
  return l;
}

TEST(TerminalLook, DosColoursBecomeCursesColours) {
  struct Case {
    uint8_t attr;
    bool brightColours;
    CellLook look;
  };
  // The low four bits are the foreground, bits 4 to 6 the background: 0x74 is 4 on 7, red on
  // white. In 0xF0 bit 7 only adds blinking, so the background stays 7 and never becomes 15.
  const std::vector<Case> cases = {
      {0x07, false, Look(COLOR_WHITE, COLOR_BLACK)},
      {0x1F, false, Look(COLOR_WHITE, COLOR_BLUE, true)},   // white on blue: bold
      {0x1F, true, Look(COLOR_WHITE + 8, COLOR_BLUE)},      // or the bright colour
      {0x1E, false, Look(COLOR_YELLOW, COLOR_BLUE, true)},  // yellow is bright brown
      {0x06, false, Look(COLOR_YELLOW, COLOR_BLACK)},       // brown
      {0x74, false, Look(COLOR_RED, COLOR_WHITE)},          // red on light grey
      {0x31, false, Look(COLOR_BLUE, COLOR_CYAN)},
      {0x5E, true, Look(COLOR_YELLOW + 8, COLOR_MAGENTA)},
      {0x2B, false, Look(COLOR_CYAN, COLOR_GREEN, true)},
      {0x08, false, Look(COLOR_BLACK, COLOR_BLACK, true)},      // dark grey
      {0x8C, false, Look(COLOR_RED, COLOR_BLACK, true, true)},  // bit 7 blinks
      {0xF0, true, Look(COLOR_BLACK, COLOR_WHITE, false, true)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookOf(c.attr, true, c.brightColours), c.look)
        << "attribute " << std::hex << int(c.attr) << (c.brightColours ? " (16 colours)" : "");
  }
}

TEST(TerminalLook, MonochromeUsesVideoAttributes) {
  struct Case {
    uint8_t attr;
    bool bold, reverse, underline, blank, blink;
  };
  // Bright black on black (0x08) is neither bold nor blank; only 0x00 is blanked.
  const std::vector<Case> cases = {
      {0x07, false, false, false, false, false}, {0x0F, true, false, false, false, false},
      {0x70, false, true, false, false, false},  {0x7F, true, true, false, false, false},
      {0x01, false, false, true, false, false},  {0x00, false, false, false, true, false},
      {0x87, false, false, false, false, true},  {0x08, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    CellLook l = LookOf(c.attr, false, false);
    EXPECT_EQ(l.bold, c.bold) << std::hex << int(c.attr);
    EXPECT_EQ(l.reverse, c.reverse) << std::hex << int(c.attr);
    EXPECT_EQ(l.underline, c.underline) << std::hex << int(c.attr);
    EXPECT_EQ(l.blank, c.blank) << std::hex << int(c.attr);
    EXPECT_EQ(l.blink, c.blink) << std::hex << int(c.attr);
  }
}

TEST(TerminalLook, CursorShapes) {
  struct Case {
    CursorShape shape;
    int visibility;
  };
  const std::vector<Case> cases = {
      {{6, 7}, 1},    {{11, 12}, 1},  {{0, 7}, 2}, {{0, 13}, 2},
      {{0x20, 0}, 0}, {{0x26, 7}, 0}, {{4, 7}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorVisibility(c.shape), c.visibility)
        << int(c.shape.start) << "-" << int(c.shape.end);
  }
}

}  // namespace
}  // namespace bv
