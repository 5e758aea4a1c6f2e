#include "startup/command_line.h"

#include <string>
#include <vector>

#include "activate/activate_by_name.h"
#include "host/process/program_end.h"
#include "program/product.h"
#include "screen/command_input.h"
#include "screen/password_entry.h"
#include "screen/screen.h"
#include "startup/startup.h"
#include "store/store.h"

namespace bv {

namespace {

constexpr int kScreenPair = 21;
constexpr int kDefaultCountDown = 15;
constexpr size_t kRequestNameLength = 8;

// The tail with every letter a capital; the request starts at its second character, after
// the blank that separated it from the program name.
std::string CommandText(Tav& tav) {
  std::string text = CommandTail(tav);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Characters 4 and 5 of "-T" read as a whole number: leading blanks skipped, a sign allowed,
// anything that is not a number counts as 0. Outside 1 to 99 the count-down lasts 15 seconds.
int CountDownSeconds(const std::string& commandText) {
  const std::string digits = commandText.size() > 3 ? commandText.substr(3, 2) : "";
  size_t i = 0;
  while (i < digits.size() && digits[i] == ' ') ++i;
  int sign = 1;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
    sign = digits[i] == '-' ? -1 : 1;
    ++i;
  }
  int value = 0;
  bool number = i < digits.size();
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') {
      number = false;
      break;
    }
    value = value * 10 + (digits[i] - '0');
  }
  value = number ? sign * value : 0;
  return value < 1 || value > 99 ? kDefaultCountDown : value;
}

// The name of a "/" request: what follows the last "/", at most 8 characters. Only a name
// that a used slot holds is ever turned into a file name, so nothing typed here can name a
// path of its own.
std::string RequestedName(const std::string& commandText) {
  const size_t slash = commandText.rfind('/');
  return commandText.substr(slash + 1, kRequestNameLength);
}

[[noreturn]] void RefuseRequest(Screen& s) {
  s.host.Bell();
  WriteAt(s, 3, 1, Pair(s, kScreenPair), "Invalid Parameters. Cannot execute desired command.");
  PlaceCursor(s, 5, 1);
  EndProgram(0);
}

[[noreturn]] void AbortCountDown(Screen& s) {
  WriteAt(s, 10, 1, kKeepAttr, "TAV Aborted.");
  PlaceCursor(s, 12, 1);
  EndProgram(0);
}

// The two lines telling that the setup file is not in the current directory.
[[noreturn]] void ReportNotInstalled(Screen& s) {
  s.host.Bell();
  WriteAt(s, 3, 1, Pair(s, kScreenPair), std::string(kProductBanner) + " Has Not Been Installed.");
  WriteAt(s, 4, 1, kKeepAttr, "Type INSTALL \xAE\xD9 To Begin Installation.");
  PlaceCursor(s, 6, 1);
  EndProgram(0);
}

// The root files no longer hold the active configuration: copying over them would lose the
// changes made behind TAV's back, so the user is sent to the interactive manager instead.
[[noreturn]] void ReportMismatch(Screen& s, const std::vector<std::string>& mismatches) {
  const std::string correct = "Type TAV \xAE\xD9 To Correct Problem.";
  s.host.Bell();
  int row = 6;
  for (const std::string& line : mismatches) WriteAt(s, row++, 1, kKeepAttr, line);
  if (mismatches.size() > 1) ++row;  // both lines stand apart from the advice
  WriteAt(s, row, 1, kKeepAttr, correct);
  PlaceCursor(s, row + 2, 1);
  EndProgram(0);
}

// The "/" request's report: its lines on the command-line screen, every refusal ending with
// exit code 0.
NamedActivationReport ScreenReport(Tav& tav) {
  Screen& s = tav.screen;
  NamedActivationReport report;
  report.notInstalled = [&s] { ReportNotInstalled(s); };
  report.selected = [&s](const std::string& name) {
    WriteAt(s, 4, 1, kKeepAttr, "Selected Configuration: " + name);
  };
  report.notFound = [&s](const std::string& name) {
    s.host.Bell();
    WriteAt(s, 6, 1, kKeepAttr, "Invalid Parameter. " + name + " - Configuration Not Found.");
    PlaceCursor(s, 8, 1);
    EndProgram(0);
  };
  report.rootDiffers = [&s](const std::vector<std::string>& lines) { ReportMismatch(s, lines); };
  report.passwordAccepted = [&s](const std::string& password) { return AskPassword(s, password); };
  report.passwordRefused = [&s] {
    s.host.Bell();
    WriteCentred(s, 9, 1, kScreenColumns, Pair(s, kScreenPair),
                 "Incorrect Password - Cannot Execute Selected Configuration.");
    ShowCursor(s);
    EndProgram(0);
  };
  report.copying = [&s, row = 6](const std::string& line) mutable {
    WriteAt(s, row++, 1, kKeepAttr, line);
  };
  return report;
}

}  // namespace

void HandleCommandLine(Tav& tav) {
  if (CommandTail(tav).empty()) return;
  tav.RunInteractive = false;

  Screen& s = tav.screen;
  RegionBuffer saved;
  SaveRegion(s, 1, 1, kScreenRows, kScreenColumns, saved);
  FillRegion(s, 1, 1, kScreenRows, kScreenColumns, Pair(s, kScreenPair), ' ');
  // The cursor is visible or hidden as it was when the program started.
  SetCursorVisibility(s, s.startupShape.Value());
  FillRegion(s, 1, 1, 1, kScreenColumns, Pair(s, 0), ' ');
  WriteCentred(s, 1, 1, kScreenColumns, kKeepAttr, kProductBanner);

  const std::string text = CommandText(tav);
  const char request = text.size() > 1 ? text[1] : '\0';
  if (request == '-' && text.size() > 2 && text[2] == 'T') {
    RunCountDown(tav, CountDownSeconds(text), saved);
    return;
  }
  if (request == '/') ActivateNamed(tav);
  RefuseRequest(s);
}

void RunCountDown(Tav& tav, int seconds, const RegionBuffer& commandLineScreen) {
  Screen& s = tav.screen;
  WriteCentred(s, 3, 1, kScreenColumns, Pair(s, kScreenPair), "Delayed Timer Activated. ");
  WriteCentred(s, 5, 1, kScreenColumns, kKeepAttr, "Press <ENTER> To Load TAV...");
  WriteCentred(s, 7, 1, kScreenColumns, kKeepAttr, "Press <SPACEBAR> to Abort...");

  for (int i = seconds; i >= 0; --i) {
    // Two characters always, so the line keeps its place from 15 down to 0.
    const std::string count = (i < 10 ? " " : "") + std::to_string(i);
    WriteCentred(s, 9, 1, kScreenColumns, kKeepAttr, count + " Seconds to Abort..");
    CursorToWritePosition(s);
    tav.host.Pause(1000);

    // At most one key a tick; further keys wait for the following ticks. The key test does
    // not wait, so each tick lasts its second and no more.
    if (!tav.host.KeyWaitingWithin(0)) continue;
    ReadCommand(s);
    if (s.CommandCode == cmd::kEnter) {
      tav.RunInteractive = true;
      WriteCentred(s, 11, 1, kScreenColumns, kKeepAttr, "Loading TAV...");
      tav.host.Pause(1000);
      RestoreRegion(s, 1, 1, kScreenRows, kScreenColumns, commandLineScreen);
      return;
    }
    if (s.CommandCode == cmd::kSpace) AbortCountDown(s);
    // Any other key is read and ignored. A count-down whose every tick was answered so ends
    // like one that ran out.
  }
  AbortCountDown(s);
}

void ActivateNamed(Tav& tav) {
  ActivateByFileName(tav, RequestedName(CommandText(tav)), ScreenReport(tav));
}

}  // namespace bv
