// The three ways a program of this system ends: an orderly end with an exit code, the run-time
// error report, and a restart of the computer. Each is thrown as an exception so that the
// program's own code unwinds to its entry (or to a test) and the host layer does the rest:
// restore the terminal, write the report or the restart line, and end the process.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "program/status_numbers.h"

namespace bv {

// An orderly end: "end the program with exit code N", with a line written below the last
// screen when the program leaves one to say why it ended ("" none).
struct ProgramEnd {
  int code;
  std::string line = {};
};

// The run-time error report: "Runtime error N at SSSS:OOOO", exit status N, and a second line
// naming what failed: `detail` when the failure says it itself, else, for the result of a DOS
// operation (Check), the disk's last operation and its path.
struct RuntimeFailure {
  int number;
  uint16_t segment;
  uint16_t offset;
  bool dosResult = false;
  std::string detail = {};
};

// A restart of the computer; the host turns it into exit status 80 (warm) or 81 (cold), or
// hands over to the program named by BOOTVANE_RESTART.
struct RestartRequest {
  bool cold;
};

// DOS error numbers used by the report.
[[noreturn]] void EndProgram(int code);
// The same with a line below the screen, written once the terminal is restored.
[[noreturn]] void EndProgram(int code, const std::string& line);

// Ends the program with the run-time error report for error `number`; the address names the
// call site, so two failures at different places report different addresses.
[[noreturn]] void RunError(int number, std::source_location site = std::source_location::current());
// The same with the report's second line given ("reading the keyboard: ...").
[[noreturn]] void RunError(int number, const std::string& detail,
                           std::source_location site = std::source_location::current());

// Checks a DOS result: 0 passes, anything else ends the program with the run-time error
// report at the caller's address.
void Check(int dosResult, std::source_location site = std::source_location::current());

// The report line itself, "Runtime error 100 at 1A2B:0C3D".
std::string RuntimeErrorLine(const RuntimeFailure& failure);

}  // namespace bv
