#include "store/switch_intent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv {
namespace {

// The intent record's text: every field comes back as written, a description with line ends
// and '%' included; a text that is not one is refused.
TEST(SwitchIntentText, ReadsBackWhatIsWrittenAndRefusesAnythingElse) {
  SwitchIntent intent;
  intent.bootDrive = "C:\\";
  intent.from = {"Office 100%", "A01", "C01"};
  intent.to = {std::string("Two\r\nlines\x1A", 11), "A02", "C02"};
  intent.storedAutoexec = "C:\\TAV\\HOME.A02";
  intent.storedConfig = "";
  intent.rootAutoexec = {true, 1234, StampFromLocal(1992, 1, 3, 9, 5, 4)};
  intent.rootConfig = {};
  intent.forwardOnly = true;
  const std::string text = SwitchIntentText(intent);
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  SwitchIntent back;
  ASSERT_TRUE(ParseSwitchIntent(lines, &back));
  EXPECT_EQ(back.bootDrive, intent.bootDrive);
  EXPECT_EQ(back.from.description, intent.from.description);
  EXPECT_EQ(back.to.description, intent.to.description);
  EXPECT_EQ(back.to.configExt, "C02");
  EXPECT_EQ(back.storedAutoexec, intent.storedAutoexec);
  EXPECT_EQ(back.storedConfig, "");
  EXPECT_TRUE(SameRootFile(back.rootAutoexec, intent.rootAutoexec));
  EXPECT_FALSE(back.rootConfig.present);
  EXPECT_TRUE(back.forwardOnly);

  std::vector<std::vector<std::string>> broken = {{}, lines, lines, lines, lines};
  broken[1].pop_back();           // no END
  broken[2][0] = "TAV SWITCH 9";  // another format
  broken[3][10] = "12 x";         // a root state that is not one
  broken[4][12] = "SIDEWAYS";     // neither way
  for (const auto& b : broken) EXPECT_FALSE(ParseSwitchIntent(b, &back));
}

}  // namespace
}  // namespace bv
