#include "manager/directory_viewer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "host/process/program_end.h"
#include "manager/command_wait.h"
#include "manager/directory_search_text.h"
#include "manager/grouped_number.h"
#include "program/status_numbers.h"
#include "screen/command_input.h"
#include "screen/dialog.h"
#include "screen/field_editor.h"
#include "screen/key_buttons.h"
#include "screen/key_labels.h"

namespace bv {

namespace {

constexpr int kPanelPair = 3, kBodyPair = 8, kTitlePair = 9;

// Key button records.
constexpr int kSelectionExit = 1, kSelectionContinue = 2, kListingContinue = 3, kListingExit = 4,
              kListingMore = 5;

// Every entry but a volume label: read-only, hidden, system, directory and archive.
constexpr uint8_t kSearchMask = 0x37;

// The listing: three groups of 15 rows, each a name column and sizes right-aligned on the
// group's last size column.
constexpr int kFirstRow = 8, kLastRow = 22;
constexpr int kGroups = 3;
constexpr std::array<int, kGroups> kNameColumns{3, 29, 55};
constexpr std::array<int, kGroups> kLastSizeColumns{25, 51, 77};
constexpr std::array<int, kGroups> kNameHeadColumns{5, 32, 58};
constexpr std::array<int, kGroups> kSizeHeadColumns{19, 46, 72};
constexpr int kNameAreaColumns = 12;
// Wide enough for the longest size text, the ten digits of 4294967295, so a page turn leaves
// no digit of a larger size behind.
constexpr int kSizeAreaColumns = 10;

// Sizes of 4 to 7 digits get separators in the listing, the totals up to 9 digits.
constexpr int kGroupedSizeDigits = 7, kGroupedTotalDigits = 9;
constexpr uint64_t kTotalCap = 0xFFFFFFFFu;

// Code page 437 line characters.
constexpr uint8_t kHorizontal = 196, kVertical = 179, kTopLeft = 218, kTopTee = 194,
                  kTopRight = 191, kBottomLeft = 192, kBottomTee = 193, kBottomRight = 217;

// One entry of the listing, 20 bytes: a directory of 100 000 files is listed in 2 MB.
struct ListedEntry {
  std::array<char, 12> name{};  // the 8.3 name with its point, NUL-padded
  uint32_t size = 0;
  bool directory = false;

  std::string Name() const { return std::string(name.data(), strnlen(name.data(), name.size())); }
};

// Every entry the search delivers, in its order, and the totals over all of them. The entries
// grow in blocks and are never moved: a long listing has no second copy while it grows, and
// takes no room for entries it does not hold.
struct DirectoryListing {
  std::deque<ListedEntry> entries;
  uint64_t files = 0;      // entries whose attribute is exactly the archive bit
  uint64_t bytesUsed = 0;  // the sizes of every entry but the plain directories
};

std::string Cell1(uint8_t ch) { return std::string(1, static_cast<char>(ch)); }

// The "Directory Selection" dialog. Answers false when it was left with Esc; the field's text
// is in searchText either way.
bool AskSearchText(Screen& s, std::string& searchText) {
  ShowCursor(s);
  DialogFrame dialog{10, 15, 7, 54, {}};
  OpenDialog(s, dialog, "Directory Selection", true, kPanelPair);
  ShowKeyButton(s, TavKeyLabel(kSelectionExit));
  ShowKeyButton(s, TavKeyLabel(kSelectionContinue));
  WriteAt(s, 12, 18, Pair(s, kPanelPair), "Enter Directory to View:");
  DeclareField(s, 44, 12, 20, 2, searchText, 'U');
  const int exitKey = EditFields(s);
  DropFields(s);
  CloseDialog(s, dialog);
  return exitKey != field_key::kEsc;
}

void DrawLine(Screen& s, int row, uint8_t left, uint8_t tee, uint8_t right) {
  const int attr = Pair(s, kPanelPair);
  FillRegion(s, row, 1, 1, 79, attr, kHorizontal);
  WriteAt(s, row, 1, attr, Cell1(left));
  WriteAt(s, row, 27, attr, Cell1(tee));
  WriteAt(s, row, 53, attr, Cell1(tee));
  WriteAt(s, row, 79, attr, Cell1(right));
}

// The "Directory Search" screen without its figures: labels, column heads, the three boxes.
void DrawListingScreen(Screen& s) {
  const int panel = Pair(s, kPanelPair);
  FillRegion(s, 1, 1, kScreenRows, kScreenColumns, Pair(s, kBodyPair), ' ');
  FillRegion(s, 1, 1, 1, kScreenColumns, Pair(s, kTitlePair), ' ');
  WriteCentred(s, 1, 1, kScreenColumns, kKeepAttr, "Directory Search");
  MarkWindow(s, 1, 2);

  WriteAt(s, 3, 5, panel, "Directory Name:");
  WriteAt(s, 4, 8, panel, "Total Files:");
  WriteAt(s, 3, 44, panel, "Total Bytes Used:");
  WriteAt(s, 4, 44, panel, "Total Bytes Free:");
  for (int group = 0; group < kGroups; ++group) {
    WriteAt(s, 6, kNameHeadColumns[group], panel, "FileName");
    WriteAt(s, 6, kSizeHeadColumns[group], panel, "Size");
  }

  DrawLine(s, 7, kTopLeft, kTopTee, kTopRight);
  DrawLine(s, 23, kBottomLeft, kBottomTee, kBottomRight);
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    for (int column : {1, 27, 53, 79}) WriteAt(s, row, column, panel, Cell1(kVertical));
  }
  ShowKeyButton(s, TavKeyLabel(kListingExit));
}

// One pass of the search; the entries are kept, so that turning a page costs the same
// however many there are.
DirectoryListing SearchDirectory(const DosDisk& disk, const std::string& searchText) {
  DirectoryListing listing;
  FindState state;
  FindEntry found;
  int error = disk.FindFirst(searchText, kSearchMask, &state, &found);
  for (; error == kDosOk; error = disk.FindNext(&state, &found)) {
    ListedEntry entry;
    found.name.copy(entry.name.data(), std::min(found.name.size(), entry.name.size()));
    entry.size = found.size;
    entry.directory = found.attributes == attr::kDirectory;
    if (!entry.directory) listing.bytesUsed += found.size;
    if (found.attributes == attr::kArchive) ++listing.files;
    listing.entries.push_back(std::move(entry));
  }
  // Nothing (more) found, or nowhere to look; a directory the disk cannot read ends the run
  // rather than showing as empty.
  if (error != kNoMoreFiles && error != kFileNotFound && error != kPathNotFound) Check(error);
  return listing;
}

void WriteTotals(Screen& s, const DosDisk& disk, const std::string& searchText,
                 const DirectoryListing& listing) {
  // The free space describes the current drive; a drive that cannot tell shows 0.
  uint32_t bytesFree = 0;
  if (disk.FreeSpace(0, &bytesFree) != kDosOk) bytesFree = 0;
  const uint64_t bytesUsed = listing.bytesUsed < kTotalCap ? listing.bytesUsed : kTotalCap;
  WriteAt(s, 3, 21, Pair(s, kBodyPair), searchText);
  WriteAt(s, 4, 21, kKeepAttr, std::to_string(listing.files));
  WriteAt(s, 3, 62, kKeepAttr, GroupedNumber(bytesUsed, kGroupedTotalDigits));
  WriteAt(s, 4, 62, kKeepAttr, GroupedNumber(bytesFree, kGroupedTotalDigits));
}

void WriteEntry(Screen& s, const ListedEntry& entry, int row, int group) {
  WriteAt(s, row, kNameColumns[group], kKeepAttr, entry.Name());
  const std::string size =
      entry.directory ? "<DIR>" : GroupedNumber(entry.size, kGroupedSizeDigits);
  WriteAt(s, row, kLastSizeColumns[group] - static_cast<int>(size.size()) + 1, kKeepAttr, size);
}

// The More button goes (its cells become blanks in the colours they had), and so do the
// names and sizes of the page.
void ClearPage(Screen& s) {
  FillRegion(s, 24, 3, 1, 13, kKeepAttr, ' ');
  FillRegion(s, 25, 4, 1, 12, kKeepAttr, ' ');
  const int rows = kLastRow - kFirstRow + 1;
  for (int group = 0; group < kGroups; ++group) {
    FillRegion(s, kFirstRow, kNameColumns[group], rows, kNameAreaColumns, kKeepAttr, ' ');
    FillRegion(s, kFirstRow, kLastSizeColumns[group] - kSizeAreaColumns + 1, rows, kSizeAreaColumns,
               kKeepAttr, ' ');
  }
}

// The entries page by page, 45 to a page, down the first group, then the second and the
// third, until the user leaves with Esc at the More button or closes the last page.
void ShowPages(Screen& s, const DirectoryListing& listing) {
  int row = kFirstRow, group = 0;
  for (size_t i = 0; i < listing.entries.size(); ++i) {
    WriteEntry(s, listing.entries[i], row, group);
    if (i + 1 == listing.entries.size()) break;
    if (row < kLastRow) {
      ++row;
    } else if (group + 1 < kGroups) {
      row = kFirstRow;
      ++group;
    } else {
      ShowKeyButton(s, TavKeyLabel(kListingMore));
      if (ReadCommandUntil(s, {cmd::kEnter, cmd::kPgDn, cmd::kEsc}, {}) == cmd::kEsc) return;
      ClearPage(s);
      row = kFirstRow;
      group = 0;
    }
  }
  ShowKeyButton(s, TavKeyLabel(kListingContinue));
  ReadCommandUntil(s, {cmd::kEnter, cmd::kEsc}, {});
}

}  // namespace

void ShowDirectoryViewer(Tav& tav) {
  Screen& s = tav.screen;
  const DosDisk& disk = tav.host.Disk();
  DimCommandBar(s);

  std::string searchText = StartingSearchText(disk.CurrentDirectory());
  if (!AskSearchText(s, searchText)) {
    HideCursor(s);
    ShowCommandBar(s);
    return;
  }
  searchText = CompleteSearchText(searchText);

  HideCursor(s);
  RegionBuffer whole;
  SaveRegion(s, 1, 1, kScreenRows, kScreenColumns, whole);
  DrawListingScreen(s);
  const DirectoryListing listing = SearchDirectory(disk, searchText);
  WriteTotals(s, disk, searchText, listing);
  ShowPages(s, listing);
  RestoreRegion(s, 1, 1, kScreenRows, kScreenColumns, whole);
  ShowCommandBar(s);
}

}  // namespace bv
