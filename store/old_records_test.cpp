// The old number texts and the extensions made of them.
#include "store/old_records.h"

#include <gtest/gtest.h>

namespace bv {
namespace {

// Blanks on either side are refused, not trimmed, and "99999999999" is refused at its tenth digit,
// where the running value passes INT_MAX.
TEST(OldRecordsTest, NumberTextsAndTheirExtensions) {
  struct Case {
    std::string text;
    std::optional<int> number;
  };
  for (const Case& c : std::vector<Case>{{"3", 3},
                                         {"12", 12},
                                         {"007", 7},
                                         {"-2", -2},
                                         {"", std::nullopt},
                                         {"X", std::nullopt},
                                         {" 3", std::nullopt},
                                         {"3 ", std::nullopt},
                                         {"99999999999", std::nullopt}}) {
    EXPECT_EQ(DecimalNumber(c.text), c.number) << "'" << c.text << "'";
  }
  EXPECT_EQ(NumberExtensions(3).autoexecExt, "A03");
  EXPECT_EQ(NumberExtensions(3).configExt, "C03");
  EXPECT_EQ(NumberExtensions(12).autoexecExt, "A12");
  EXPECT_EQ(NumberExtensions(123).configExt, "C12");  // cut to three characters
}

// Here the date of AUTOEXEC sits at 63, where the current ConfigEntry has ConfigTime, so the
// stamps cannot be carried over as one block.
TEST(OldRecordsTest, TheV1ListRecordKeepsTimeAndDateOfOneFileTogether) {
  ListRecordV1 r;
  r.SetAutoexecTime("09:05:04");
  r.SetAutoexecDate("01/03/92");
  EXPECT_EQ(r.bytes[54], 8);
  // Byte 54 is the length, so the eight characters fill 55 to 62; 63 is the date's length byte and
  // its text starts at 64.
  EXPECT_EQ(std::string(r.bytes.begin() + 55, r.bytes.begin() + 63), "09:05:04");
  EXPECT_EQ(std::string(r.bytes.begin() + 64, r.bytes.begin() + 72), "01/03/92");
  r.SetFileNumberText("3");
  EXPECT_EQ(r.bytes[90], 1);
  EXPECT_EQ(r.bytes[91], '3');
}

}  // namespace
}  // namespace bv
