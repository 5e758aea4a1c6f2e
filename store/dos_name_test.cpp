/*
 * Runs tables of names through the two DOS name checks and compares each answer with the expected
 * one. The first table covers the base name rule; the second covers how a point splits a name
 * before that rule judges the part in front.
 */
#include "store/dos_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv {
namespace {

TEST(DosNameTest, AcceptsOnlyPlainBaseNames) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The explicit length keeps the zero byte inside the last control character case; without it the
  // string would end there and pass as A.
  const std::vector<Case> cases = {
      {"CONFIG3", true},
      {"A", true},
      {"12345678", true},
      {"NET-2_$!", true},
      {"~GAMES#", true},
      {std::string("\x8E") + "BC", true},  // CP437 letters DOS allows in names
      {"", false},
      {"123456789", false},  // more than 8
      {"A.B", false},
      {"..", false},
      {"..\\EVIL", false},
      {"C:X", false},
      {"A/B", false},
      {"A\\B", false},
      {"A B", false},
      {" AB", false},
      {"*", false},
      {"AB?", false},
      {"A\"B", false},
      {"A<B", false},
      {"A>B", false},
      {"A|B", false},
      {"A+B", false},
      {"A,B", false},
      {"A;B", false},
      {"A=B", false},
      {"A[B", false},
      {"A]B", false},
      {std::string("A\tB"), false},
      {std::string("A\x01"), false},
      {std::string("A\x7F"), false},
      {std::string("A\0B", 3), false},
      {"NUL", false},  // device names: the stored files would be the device
      {"con", false},
      {"LPT1", false},
      {"COM4", false},
      {"CLOCK$", false},
      {"NULL", true},
      {"COM5", true},
      {"CONFIG", true},
  };
  // A mismatch does not stop the loop, and the quotes make an empty name or a blank visible in the
  // message.
  for (const Case& c : cases) EXPECT_EQ(IsDosBaseName(c.name), c.valid) << "'" << c.name << "'";
}

TEST(DosFileName, EightThreeNamesOnly) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The first point splits the name: A.B.C gives A and B.C, which fits three characters but is
  // refused for its own point.
  const std::vector<Case> cases = {
      {"AUTOEXEC.BAT", true},
      {"CONFIG.SYS", true},
      {"WORK.A02", true},
      {"README", true},
      {"README.", true},
      {"\x80"
       "AF\x90"
       "IG4.A02",
       true},
      // A boot drive of 30 characters before the root file's name.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0AUTOEXEC.BAT", false},
      {"DOSAUTOEXEC.BAT", false},
      {"AUTOEXEC.BATX", false},
      {"A.B.C", false},
      {".BAT", false},
      {"NUL.BAT", false},
      {"A B.BAT", false},
      {"AUTOEXEC.B*T", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDosFileName(c.name), c.valid) << "'" << c.name << "'";
}

}  // namespace
}  // namespace bv
