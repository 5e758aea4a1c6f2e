#include "manager/directory_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "manager/directory_search_text.h"
#include "manager/grouped_number.h"
#include "manager/watched_tav_machine_fixture.h"
#include "screen/command_input.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

constexpr DosKey kEnterKey = Ordinary(13);
constexpr DosKey kEscKey = Ordinary(27);
constexpr DosKey kPgDnKey = Extended(scan::kPgDn);
constexpr DosKey kDelKey = Extended(scan::kDel);

// Where entry n (from 1) of a page stands: its row and the name column of its group.
struct Place {
  int row, column;
};
Place PlaceOf(int n) {
  const int i = (n - 1) % 45;
  return Place{8 + i % 15, (i / 15) * 26 + 3};
}

std::string Trim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// The names and size texts of a listing page, in the order the page is filled.
struct Listed {
  std::string name, size;
  bool operator==(const Listed&) const = default;
};
std::vector<Listed> PageEntries(const TextGrid& g) {
  std::vector<Listed> entries;
  for (int n = 1; n <= 45; ++n) {
    const Place p = PlaceOf(n);
    const std::string name = Trim(GridText(g, p.row, p.column, 12));
    const std::string size = Trim(GridText(g, p.row, p.column + 13, 10));
    if (name.empty() && size.empty()) continue;
    entries.push_back(Listed{name, size});
  }
  return entries;
}

bool ShowsMore(const TextGrid& g) { return GridText(g, 24, 4, 10) == " PgDn More"; }
bool ShowsContinue(const TextGrid& g) { return GridText(g, 24, 4, 15) == " ENTER Continue"; }

std::string Number(int n, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, n);
  return text;
}

class DirectoryViewerTest : public WatchedTavMachine {
 public:
  // A file of `size` bytes (sparse) at a path below drive C:.
  void MakeFile(const std::string& relative, uintmax_t size, bool readOnly = false) {
    const fs::path path = hostDir() + "/" + relative;
    fs::create_directories(path.parent_path());
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
    }
    fs::resize_file(path, size);
    if (readOnly) {
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    }
  }

  // Files F01, F02, ... of `size` bytes in the directory below drive C:.
  void MakeFiles(const std::string& directory, int count, uintmax_t size = 10) {
    for (int i = 1; i <= count; ++i) MakeFile(directory + "/F" + Number(i, 3), size);
  }

  // Runs the viewer from the main screen: the field emptied, `typed` typed into it and Enter,
  // then the keys of the listing. Answers the screens the listing waited on.
  std::vector<TextGrid> View(const std::string& typed, const std::vector<DosKey>& listingKeys) {
    OpenOnMainScreen();
    for (int i = 0; i < 20; ++i) host().PushKey(kDelKey);
    host().PushKeys(typed);
    host().PushKey(kEnterKey);
    for (DosKey key : listingKeys) host().PushKey(key);
    ShowDirectoryViewer(tav());
    const std::vector<TextGrid> screens = KeyScreens();
    const size_t fieldKeys = 21 + typed.size();
    EXPECT_GE(screens.size(), fieldKeys);
    return std::vector<TextGrid>(screens.begin() + static_cast<long>(fieldKeys), screens.end());
  }
};

TEST(DirectorySearchTextTest, StartingText) {
  EXPECT_EQ(StartingSearchText("C:\\"), "C:\\*.*");
  EXPECT_EQ(StartingSearchText("C:\\TAV"), "C:\\TAV\\*.*");
  EXPECT_EQ(StartingSearchText("D:\\GAMES\\DOOM"), "D:\\GAMES\\DOOM\\*.*");
}

TEST(DirectorySearchTextTest, MissingPartsAreFilledIn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\DOS\\", "C:\\DOS\\*.*"},
      {"C:\\DOS", "C:\\DOS.*"},
      {"C:\\DOS\\*.SYS", "C:\\DOS\\*.SYS"},
      {"C:\\DOS\\HIMEM", "C:\\DOS\\HIMEM.*"},
      {"C:\\DOS\\.SYS", "C:\\DOS\\*.SYS"},
      {"C:", "C:*.*"},
      {"C:AUTOEXEC", "C:AUTOEXEC.*"},
      {"", "*.*"},
      {"README.", "README."},
      {"C:\\A.B\\C", "C:\\A.B\\C.*"},
      {"C:/DOS/", "C:/DOS/*.*"},
  };
  for (const auto& [typed, search] : cases) EXPECT_EQ(CompleteSearchText(typed), search) << typed;
}

TEST(GroupedNumberTest, SeparatorsFromFourDigitsUpToTheLimit) {
  const std::vector<std::tuple<uint64_t, int, std::string>> cases = {
      {0, 9, "0"},
      {999, 9, "999"},
      {1234, 9, "1,234"},
      {123456, 7, "123,456"},
      {1234567, 7, "1,234,567"},
      {12345678, 7, "12345678"},
      {12345678, 9, "12,345,678"},
      {123456789, 9, "123,456,789"},
      {4294967295u, 9, "4294967295"},
  };
  for (const auto& [value, digits, text] : cases) EXPECT_EQ(GroupedNumber(value, digits), text);
}

TEST_F(DirectoryViewerTest, SelectionDialogStartsFromTheCurrentDirectory) {
  struct Case {
    std::string directory, shown;
  };
  for (const Case& c : {Case{"C:\\", "C:\\*.*"}, Case{"C:\\TAV", "C:\\TAV\\*.*"}}) {
    SCOPED_TRACE(c.directory);
    Reset();
    OpenOnMainScreen();
    ASSERT_EQ(disk().ChangeDirectory(c.directory), 0);
    host().PushKey(kEscKey);
    ShowDirectoryViewer(tav());
    const std::vector<TextGrid> screens = KeyScreens();
    ASSERT_EQ(screens.size(), 1u);
    const TextGrid& g = screens[0];
    EXPECT_EQ(GridText(g, 12, 44, 20), c.shown + std::string(20 - c.shown.size(), ' '));
    EXPECT_EQ(GridText(g, 10, 32, 19), "Directory Selection");
    EXPECT_EQ(g.At(10, 32).attr, PairAttr(9));
    EXPECT_EQ(g.At(10, 16).ch, 240);
    EXPECT_EQ(GridText(g, 12, 18, 24), "Enter Directory to View:");
    EXPECT_EQ(g.At(12, 18).attr, PairAttr(3));
    EXPECT_EQ(g.At(15, 15).attr, PairAttr(3));  // the body in the panel colours
    EXPECT_EQ(g.At(15, 67).attr, PairAttr(3));
    EXPECT_EQ(g.At(11, 68).attr, 0x08);  // the shadow
    EXPECT_EQ(g.At(16, 40).attr, 0x08);
    EXPECT_EQ(GridText(g, 14, 55, 9), " ESC Exit");
    EXPECT_EQ(GridText(g, 14, 17, 15), " ENTER Continue");
    EXPECT_FALSE(g.cursor.Hidden());
    EXPECT_EQ(g.At(24, 4).attr, PairColours(tav().screen, 17));  // the command bar dimmed
    // Esc: back on the main screen, the cursor hidden again.
    EXPECT_EQ(grid().cells, mainScreen.cells);
    EXPECT_TRUE(grid().cursor.Hidden());
  }
}

TEST_F(DirectoryViewerTest, ListingScreenWithItsFrameAndTotals) {
  MakeFile("SUB/A.TXT", 100);
  MakeFile("SUB/RO.TXT", 200, true);
  MakeFile("SUB/BIG.DAT", 123456);
  MakeFile("SUB/HUGE.DAT", 1110811);
  fs::create_directory(hostDir() + "/SUB/INNER");
  const std::vector<TextGrid> screens = View("C:\\SUB\\", {kEnterKey});
  ASSERT_EQ(screens.size(), 1u);
  const TextGrid& g = screens[0];

  EXPECT_EQ(GridText(g, 1, 33, 16), "Directory Search");
  EXPECT_EQ(g.At(1, 33).attr, PairAttr(9));
  EXPECT_EQ(g.At(1, 80).attr, PairAttr(9));
  EXPECT_EQ(g.At(1, 2).ch, 240);
  EXPECT_EQ(g.At(2, 1).attr, PairAttr(8));
  const std::vector<std::tuple<int, int, std::string>> labels = {
      {3, 5, "Directory Name:"},
      {4, 8, "Total Files:"},
      {3, 44, "Total Bytes Used:"},
      {4, 44, "Total Bytes Free:"},
      {6, 5, "FileName"},
      {6, 32, "FileName"},
      {6, 58, "FileName"},
      {6, 19, "Size"},
      {6, 46, "Size"},
      {6, 72, "Size"},
  };
  for (const auto& [row, column, text] : labels) {
    EXPECT_EQ(GridText(g, row, column, static_cast<int>(text.size())), text);
    EXPECT_EQ(g.At(row, column).attr, PairAttr(3)) << text;
  }

  // The three boxes in line characters of code page 437.
  EXPECT_EQ(g.At(7, 1).ch, 218);
  EXPECT_EQ(g.At(7, 2).ch, 196);
  EXPECT_EQ(g.At(7, 27).ch, 194);
  EXPECT_EQ(g.At(7, 53).ch, 194);
  EXPECT_EQ(g.At(7, 78).ch, 196);
  EXPECT_EQ(g.At(7, 79).ch, 191);
  EXPECT_EQ(g.At(7, 80).ch, ' ');
  EXPECT_EQ(g.At(23, 1).ch, 192);
  EXPECT_EQ(g.At(23, 27).ch, 193);
  EXPECT_EQ(g.At(23, 53).ch, 193);
  EXPECT_EQ(g.At(23, 79).ch, 217);
  for (int row = 8; row <= 22; ++row) {
    for (int column : {1, 27, 53, 79}) {
      EXPECT_EQ(g.At(row, column).ch, 179) << row << "," << column;
      EXPECT_EQ(g.At(row, column).attr, PairAttr(3));
    }
  }
  EXPECT_EQ(g.At(23, 40).attr, PairAttr(3));
  EXPECT_EQ(GridText(g, 24, 67, 9), " ESC Exit");
  EXPECT_TRUE(ShowsContinue(g));

  // The entries as the search delivers them; "." and ".." and the subdirectory as <DIR>.
  EXPECT_EQ(PageEntries(g), (std::vector<Listed>{{".", "<DIR>"},
                                                 {"..", "<DIR>"},
                                                 {"A.TXT", "100"},
                                                 {"BIG.DAT", "123,456"},
                                                 {"HUGE.DAT", "1,110,811"},
                                                 {"INNER", "<DIR>"},
                                                 {"RO.TXT", "200"}}));
  EXPECT_EQ(GridText(g, 8, 21, 5), "<DIR>");  // ends in column 25
  EXPECT_EQ(GridText(g, 11, 19, 7), "123,456");
  EXPECT_EQ(g.At(11, 3).attr, PairAttr(8));

  // The read-only file is listed and its bytes added, but it is not counted.
  EXPECT_EQ(GridText(g, 3, 21, 11), "C:\\SUB\\*.* ");
  EXPECT_EQ(g.At(3, 21).attr, PairAttr(8));
  EXPECT_EQ(GridText(g, 4, 21, 2), "3 ");
  EXPECT_EQ(GridText(g, 3, 62, 10), "1,234,567 ");
  EXPECT_TRUE(std::isdigit(g.At(4, 62).ch)) << GridText(g, 4, 62, 13);
  EXPECT_TRUE(g.cursor.Hidden());

  EXPECT_EQ(grid().cells, mainScreen.cells);
}

// A text ending in a directory's name and a backslash lists its contents; without the
// backslash only the directory's own entry. Lower case comes out in capitals.
TEST_F(DirectoryViewerTest, TrailingBackslashListsTheContentsAndLowerCaseBecomesCapitals) {
  MakeFile("SUB/ONE.TXT", 5);
  struct Case {
    std::string typed, search;
    std::vector<Listed> entries;
  };
  const std::vector<Case> cases = {
      {"c:\\sub\\", "C:\\SUB\\*.*", {{".", "<DIR>"}, {"..", "<DIR>"}, {"ONE.TXT", "5"}}},
      {"c:\\sub", "C:\\SUB.*", {{"SUB", "<DIR>"}}},
      {"c:\\sub\\one", "C:\\SUB\\ONE.*", {{"ONE.TXT", "5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Reset();
    const std::vector<TextGrid> screens = View(c.typed, {kEnterKey});
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(Trim(GridText(screens[0], 3, 21, 20)), c.search);
    EXPECT_EQ(PageEntries(screens[0]), c.entries);
  }
}

TEST_F(DirectoryViewerTest, NothingFoundShowsAnEmptyListingWithTotalsOfZero) {
  for (const std::string typed : {"C:\\NOWHERE\\", "C:\\TAV\\*.XYZ", "Q:\\"}) {
    SCOPED_TRACE(typed);
    Reset();
    const std::vector<TextGrid> screens = View(typed, {kEscKey});
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(PageEntries(screens[0]).empty());
    EXPECT_EQ(GridText(screens[0], 4, 21, 2), "0 ");
    EXPECT_EQ(GridText(screens[0], 3, 62, 2), "0 ");
    EXPECT_TRUE(std::isdigit(screens[0].At(4, 62).ch));  // the current drive's free space
    EXPECT_TRUE(ShowsContinue(screens[0]));
    EXPECT_EQ(grid().cells, mainScreen.cells);
  }
}

// 45 entries fill one page; the 46th goes alone onto a second page behind the More button.
TEST_F(DirectoryViewerTest, FortyFiveEntriesFillOnePage) {
  MakeFiles("P45", 43);  // with "." and "..": 45 entries
  MakeFiles("P46", 44);
  {
    const std::vector<TextGrid> screens = View("C:\\P45\\", {kEnterKey});
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(ShowsContinue(screens[0]));
    const std::vector<Listed> page = PageEntries(screens[0]);
    ASSERT_EQ(page.size(), 45u);
    EXPECT_EQ(page[44].name, "F043");
    EXPECT_EQ(GridText(screens[0], 22, 55, 4), "F043");
    EXPECT_EQ(GridText(screens[0], 22, 76, 2), "10");
  }
  Reset();
  {
    const std::vector<TextGrid> screens = View("C:\\P46\\", {kEnterKey, kEnterKey});
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ShowsMore(screens[0]));
    EXPECT_EQ(PageEntries(screens[0]).size(), 45u);
    EXPECT_TRUE(ShowsContinue(screens[1]));
    EXPECT_EQ(PageEntries(screens[1]), (std::vector<Listed>{{"F044", "10"}}));
    EXPECT_EQ(GridText(screens[1], 8, 3, 4), "F044");
    // The totals stay for every page.
    EXPECT_EQ(GridText(screens[1], 4, 21, 3), "44 ");
    EXPECT_EQ(GridText(screens[1], 3, 62, 4), "440 ");
  }
}

// At More, Enter turns the page as PgDn does, and Esc leaves at once; other keys are ignored,
// and a key outside the command table repeats the one before it. At Continue only Enter and
// Esc close.
TEST_F(DirectoryViewerTest, KeysAtMoreAndContinue) {
  MakeFiles("P100", 98);  // 100 entries: three pages
  struct Case {
    std::string name;
    std::vector<DosKey> keys;
    std::vector<int> pages;  // the page each key read waited on
  };
  const DosKey altX = Extended(scan::kAltX);
  const DosKey letter = Ordinary('a');
  const DosKey f1 = Extended(scan::kF1);
  const std::vector<Case> cases = {
      {"PgDn, Enter", {kPgDnKey, kEnterKey, kEnterKey}, {1, 2, 3}},
      {"Esc at once", {kEscKey}, {1}},
      {"Esc on page two", {kEnterKey, kEscKey}, {1, 2}},
      {"other keys ignored",
       {letter, f1, kPgDnKey, letter, kEnterKey, kPgDnKey, letter, kEscKey},
       {1, 1, 1, 2, 2, 3, 3, 3}},
      {"Alt-X repeats Enter", {kEnterKey, altX, kEnterKey}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    const std::vector<TextGrid> screens = View("C:\\P100\\", c.keys);
    ASSERT_EQ(screens.size(), c.pages.size());
    for (size_t i = 0; i < screens.size(); ++i) {
      const std::vector<Listed> entries = PageEntries(screens[i]);
      ASSERT_FALSE(entries.empty());
      const int page = c.pages[i];
      const std::string first = page == 1 ? "." : "F" + Number((page - 1) * 45 - 1, 3);
      EXPECT_EQ(entries[0].name, first) << "key " << i;
      EXPECT_EQ(ShowsMore(screens[i]), page < 3) << "key " << i;
      EXPECT_EQ(ShowsContinue(screens[i]), page == 3) << "key " << i;
    }
    EXPECT_EQ(host().bells, 0);
    EXPECT_EQ(grid().cells, mainScreen.cells);
    EXPECT_EQ(tav().screen.grid.At(24, 4).attr, mainScreen.At(24, 4).attr);
  }
}

// More than 300 entries: every one is listed, page after page, and counted.
TEST_F(DirectoryViewerTest, ADirectoryOf301EntriesListsThemAll) {
  MakeFiles("MANY", 299);
  const std::vector<DosKey> keys(7, kEnterKey);
  const std::vector<TextGrid> screens = View("C:\\MANY\\", keys);
  ASSERT_EQ(screens.size(), 7u);
  std::vector<std::string> names;
  for (const TextGrid& g : screens) {
    for (const Listed& e : PageEntries(g)) names.push_back(e.name);
  }
  std::vector<std::string> expected = {".", ".."};
  for (int i = 1; i <= 299; ++i) expected.push_back("F" + Number(i, 3));
  EXPECT_EQ(names, expected);
  EXPECT_EQ(GridText(screens[6], 8, 55, 4), "F299");  // entry 301: page 7, third group
  EXPECT_TRUE(ShowsContinue(screens[6]));
  EXPECT_EQ(GridText(screens[6], 4, 21, 4), "299 ");
  EXPECT_EQ(GridText(screens[6], 3, 62, 6), "2,990 ");
}

// Sizes wider than the Part's eight columns stand right-aligned on the group's last size
// column, and a page turn leaves no digit of them; totals beyond 32 bits stop at 4294967295.
TEST_F(DirectoryViewerTest, WideSizesAndTotalsBeyondThirtyTwoBits) {
  MakeFile("WIDE/F001", 4000000000u);  // entry 3: row 10 of the first group
  MakeFile("WIDE/F002", 12345678);
  MakeFile("WIDE/F003", 1234567);
  for (int i = 4; i <= 46; ++i) MakeFile("WIDE/F" + Number(i, 3), 7);  // entry 48: row 10 again
  const std::vector<TextGrid> screens = View("C:\\WIDE\\", {kEnterKey, kEnterKey});
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(GridText(screens[0], 10, 3, 23), "F001" + std::string(9, ' ') + "4000000000");
  EXPECT_EQ(GridText(screens[0], 11, 16, 10), "  12345678");
  EXPECT_EQ(GridText(screens[0], 12, 16, 10), " 1,234,567");
  EXPECT_EQ(GridText(screens[1], 10, 3, 23), "F046" + std::string(18, ' ') + "7");
  EXPECT_EQ(GridText(screens[0], 3, 62, 11), "4013580546 ");  // under 2^32: plain, ten digits

  Reset();
  for (const char* name : {"A", "B"}) MakeFile(std::string("HUGE/") + name, 3000000000u);
  const std::vector<TextGrid> huge = View("C:\\HUGE\\", {kEnterKey});
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_EQ(GridText(huge[0], 3, 62, 11), "4294967295 ");
  EXPECT_EQ(GridText(huge[0], 4, 21, 2), "2 ");
}

}  // namespace
}  // namespace bv
