// A text file handed on line by line while it is read: the lines are those ReadTextLines
// reads, they come before the file has been read to its end, and a read that fails part way is
// reported as the read of that file, whatever the receiver of the lines did on the disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/disk_fixture.h"
#include "program/status_numbers.h"

namespace bv {
namespace {

class TextLineStreamTest : public TwoDriveDiskTest {};

// Far more than one read's piece, so the file is read in several.
std::string LongText(int lines) {
  std::string text;
  for (int n = 1; n <= lines; ++n) {
    text += "REM line " + std::to_string(n) + std::string(80, '.') + "\r\n";
  }
  return text;
}

TEST_F(TextLineStreamTest, TheLinesAreThoseOfTheWholeFileRead) {
  const std::string texts[] = {"",
                               "ONE",
                               "ONE\r\nTWO\r\n",
                               "A\rB\nC\r\n\r\nD",
                               "A\r\nB\x1a"
                               "C\r\n",
                               std::string(300, 'X') + "\r\nY",
                               LongText(6000)};
  for (const std::string& text : texts) {
    WriteHost("c/tav/WORK.A02", text);
    std::vector<std::string> whole;
    ASSERT_EQ(disk().ReadTextLines("C:\\TAV\\WORK.A02", &whole), 0);
    std::vector<std::string> streamed;
    ASSERT_EQ(disk().ForEachTextLine("C:\\TAV\\WORK.A02",
                                     [&](std::string_view line) { streamed.emplace_back(line); }),
              0);
    EXPECT_EQ(streamed, whole) << text.substr(0, 20);
  }
}

TEST_F(TextLineStreamTest, AReadFailingPartWayComesAfterTheLinesBeforeItAndNamesTheFile) {
  const int total = 6000;
  WriteHost("c/tav/WORK.A02", LongText(total));
  WriteHost("d/OTHER.TXT", "x");
  FailNthFileOperation(disk(), 2, FileStep::kRead);
  int handed = 0;
  const int result = disk().ForEachTextLine("C:\\TAV\\WORK.A02", [&](std::string_view line) {
    ++handed;
    EXPECT_EQ(line.substr(0, 9 + std::to_string(handed).size()),
              "REM line " + std::to_string(handed));
    // The receiver asks the disk about another file meanwhile.
    uint32_t size = 0;
    EXPECT_EQ(disk().FileSize("D:\\OTHER.TXT", &size), 0);
    EXPECT_EQ(size, 1u);
  });
  EXPECT_NE(result, 0);
  EXPECT_GT(handed, 0);
  EXPECT_LT(handed, total);
  EXPECT_EQ(disk().Last().operation, DosDisk::Operation::kRead);
  EXPECT_EQ(disk().Last().path, "C:\\TAV\\WORK.A02");
}

}  // namespace
}  // namespace bv
