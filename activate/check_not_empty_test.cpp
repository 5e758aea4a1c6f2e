// The warning Enter shows for an empty stored file, on the store tests' machine.
#include "activate/check_not_empty.h"

#include <string>
#include <vector>

#include "store/store_fixture.h"

namespace bv {
namespace {

using CheckNotEmptyTest = StoreTest;

// A machine whose pause lets the test see the screen as it stands while the program waits.
class PausePhotoHost : public VirtualHost {
 public:
  using VirtualHost::VirtualHost;
  void Pause(int milliseconds) override {
    photos.push_back(*Grid());
    VirtualHost::Pause(milliseconds);
  }
  std::vector<TextGrid> photos;
};

TEST_F(CheckNotEmptyTest, WarnsAboutAnEmptyFile) {
  PausePhotoHost photoHost("C=" + Host(), Host("TAV"));
  Tav st(photoHost);
  Screen& s = st.screen;
  StartScreenLibrary(s);
  StartScreen(s);
  PaintBackdrop(s);
  WriteHost("TAV/FULL.A01", "ECHO\r\n");
  WriteHost("TAV/EMPTY.A01", "");
  const TextGrid before = s.grid;

  EXPECT_FALSE(CheckNotEmpty(st, "FULL.A01"));
  EXPECT_EQ(photoHost.bells, 0);
  EXPECT_TRUE(photoHost.photos.empty());

  EXPECT_TRUE(CheckNotEmpty(st, "EMPTY.A01"));
  EXPECT_EQ(photoHost.bells, 1);
  EXPECT_EQ(photoHost.pauses, std::vector<int>{2000});
  ASSERT_EQ(photoHost.photos.size(), 1u);
  const TextGrid& shown = photoHost.photos[0];
  auto text = [&](int row, int column, int length) {
    std::string t;
    for (int c = column; c < column + length; ++c) t += static_cast<char>(shown.At(row, c).ch);
    return t;
  };
  EXPECT_EQ(text(11, 19, 42), "        WARNING - Invalid File Size       ");
  EXPECT_EQ(text(13, 19, 42), "  Selected Configuration Must Be Edited.  ");
  EXPECT_EQ(text(12, 19, 42), std::string(42, ' '));
  EXPECT_EQ(shown.At(11, 30).attr, Pair(s, 9));
  EXPECT_EQ(shown.At(13, 30).attr, Pair(s, 3));
  EXPECT_EQ(shown.At(14, 60).attr, Pair(s, 3));
  EXPECT_EQ(shown.At(12, 61).attr, 0x08);  // the shadow
  EXPECT_EQ(shown.At(15, 20).attr, 0x08);
  EXPECT_EQ(shown.At(15, 19), before.At(15, 19));
  EXPECT_TRUE(shown.cursor.Hidden());

  // Afterwards the screen is as it was.
  EXPECT_EQ(s.grid.cells, before.cells);
  EXPECT_EQ(RunTimeErrorOf([&] { CheckNotEmpty(st, "NOSUCH.A01"); }), kFileNotFound);
}

}  // namespace
}  // namespace bv
