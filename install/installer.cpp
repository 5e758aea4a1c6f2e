#include "install/installer.h"

#include "host/process/program_end.h"
#include "program/product.h"

namespace bv {

namespace {

constexpr int kStatusRow = 13, kStatusLeft = 10, kStatusRight = 70;
constexpr int kBodyPair = 8;

}  // namespace

void ShowStatus(Installer& in, const std::string& text) {
  ClearStatus(in);
  WriteCentred(in.screen, kStatusRow, kStatusLeft, kStatusRight, Pair(in.screen, kBodyPair), text);
  in.host.ShowScreen();
}

// Changes in.screen without a ShowScreen call, so the blank row reaches the terminal with a later
// one.
void ClearStatus(Installer& in) {
  FillRegion(in.screen, kStatusRow, kStatusLeft, 1, kStatusRight - kStatusLeft,
             Pair(in.screen, kBodyPair), ' ');
}

// A name is absent only when the disk cleanly says so; any other answer (a read that failed on
// the way) ends in the run-time error report, since INSTALL decides from it what it overwrites.
bool FileExists(Installer& in, const std::string& path) {
  bool found = false;
  Check(in.host.Disk().LookUpFile(path, &found));
  return found;
}

bool DirectoryExists(Installer& in, const std::string& path) {
  bool found = false;
  Check(in.host.Disk().LookUpDirectory(path, &found));
  return found;
}

std::string InDestination(const Installer& in, const std::string& name) {
  return InDirectory(in.DestinationPath, name);
}

std::string InSource(const Installer& in, const std::string& name) {
  return InDirectory(in.SourceDirectory, name);
}

void RestorePlainScreen(Installer& in) {
  Screen& s = in.screen;
  ShowCursor(s);
  FillRegion(s, 1, 1, kScreenRows, kScreenColumns, 0x07, ' ');
  PlaceCursor(s, 1, 1);
}

void WriteConsoleLines(Installer& in, const std::vector<std::string>& lines) {
  Screen& s = in.screen;
  int row = s.grid.cursorRow;
  for (const std::string& line : lines) {
    if (!line.empty()) WriteAt(s, row, 1, 0x07, line);
    // The row stops at kScreenRows: nothing scrolls, and further lines are written over the last
    // row.
    if (row < kScreenRows) ++row;
  }
  PlaceCursor(s, row, 1);
}

void ReportNotCompleted(Installer& in, const std::vector<std::string>& moreLines) {
  RestorePlainScreen(in);
  std::vector<std::string> lines{kProductBanner, "", "Installation Has Not Been Completed."};
  lines.insert(lines.end(), moreLines.begin(), moreLines.end());
  lines.insert(lines.end(), {"", ""});
  WriteConsoleLines(in, lines);
}

}  // namespace bv
