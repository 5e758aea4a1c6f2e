// The line splitter gives the same lines however the bytes are cut into pieces: a CR LF split
// between two pieces is one line end, a long line is cut at 255 characters even when it spans
// pieces, and character 26 ends the text wherever it falls.
#include "host/disk/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv {
namespace {

std::vector<std::string> Split(const std::string& bytes, size_t piece) {
  std::vector<std::string> lines;
  TextLineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); });
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size(); at += piece) {
    splitter.Feed(data + at, std::min(piece, bytes.size() - at));
  }
  splitter.Finish();
  return lines;
}

TEST(TextLineSplitterTest, TheLinesDoNotDependOnWhereThePiecesEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string long300(300, 'x');
  const std::string long40(40, 'y');
  const std::vector<Case> cases = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},
      {"A\r\nB\x1a"
       "C\r\nD\r\n",
       {"A", "B"}},
      {"A\r\n\x1a", {"A"}},
      {"\x1a"
       "A\r\n",
       {}},
      {"", {}},
      {"\r\n", {""}},
      {"\r\r\n\n", {"", "", ""}},
      {long300 + "\r\nNEXT", {std::string(255, 'x'), "NEXT"}},
      {long300 + "\x1a", {std::string(255, 'x')}},
      {long40 + long40 + "\r" + long40 + "\n", {long40 + long40, long40}},
      {std::string("\xb0\xdb\t\x01\0z", 6), {std::string("\xb0\xdb\t\x01\0z", 6)}},
  };
  for (const Case& c : cases) {
    for (size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
      EXPECT_EQ(Split(c.bytes, piece), c.lines)
          << "pieces of " << piece << ", bytes: " << c.bytes.substr(0, 40);
    }
  }
}

TEST(TextLineSplitterTest, LineEndsAreFoundAtEveryPlaceOfAWideScan) {
  // A line end at each offset of a 16-byte step, and bytes that only look near to one.
  for (size_t length = 0; length < 40; ++length) {
    for (char end : {'\r', '\n', '\x1a'}) {
      std::string bytes(length, '\x0b');
      bytes += end;
      bytes += "\x0c\x19\x1b";
      const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
      EXPECT_EQ(FindLineEnd(data, data + bytes.size()) - data, static_cast<long>(length));
    }
  }
  const std::string none(100, 'q');
  const uint8_t* data = reinterpret_cast<const uint8_t*>(none.data());
  EXPECT_EQ(FindLineEnd(data, data + none.size()), data + none.size());
}

}  // namespace
}  // namespace bv
