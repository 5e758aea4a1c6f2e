// The virtual machine of the in-process tests with a photograph of the screen at every pause
// and every key read, in the order they came, so a test sees each tick of a count-down and the
// screens that wait for a key; and helpers that read a photographed grid as whole rows.
//
// VirtualHost's own recordPauseScreens keeps the screens of pauses alone; these tests also need
// the screens a key read waited on, and where they stand among the pauses.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/virtual_host.h"

namespace bv {

class WatchedHost : public VirtualHost {
 public:
  using VirtualHost::VirtualHost;
  struct Shot {
    int milliseconds;  // the pause; -1 for a key read
    TextGrid grid;
  };
  std::vector<Shot> shots;
  // Called as a program starts, before VirtualHost records it: a look at the state of TAV
  // while the program runs.
  std::function<void()> whileProgramRuns;

  void Pause(int milliseconds) override {
    shots.push_back(Shot{milliseconds, *Grid()});
    VirtualHost::Pause(milliseconds);
  }
  DosKey ReadKey() override {
    shots.push_back(Shot{-1, *Grid()});
    return VirtualHost::ReadKey();
  }
  int RunProgram(const std::string& dosPath, const std::string& tail) override {
    if (whileProgramRuns) whileProgramRuns();
    return VirtualHost::RunProgram(dosPath, tail);
  }
};

// The 80 characters of a row of the grid.
inline std::string GridRow(const TextGrid& grid, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(grid.At(row, column).ch);
  }
  return text;
}

// The text without its leading and trailing blanks.
inline std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Where WriteCentred (row, 1, 80) puts a text.
inline int CentredColumn(const std::string& text) {
  return (1 + kScreenColumns + 1 - static_cast<int>(text.size())) / 2;
}

// A whole row holding text from column `column` on, blanks elsewhere.
inline std::string Line(const std::string& text, int column = 1) {
  std::string row = std::string(column - 1, ' ') + text;
  return row + std::string(kScreenColumns - row.size(), ' ');
}

// A whole row with the text centred between columns 1 and 80.
inline std::string CentredLine(const std::string& text) { return Line(text, CentredColumn(text)); }

inline const std::string kBlankLine(kScreenColumns, ' ');

}  // namespace bv
