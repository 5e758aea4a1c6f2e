// The DOS machine a program runs on: its drives and files, the text screen and keyboard, the
// clock, the environment block and command tail, program start and restart. One interface
// with two implementations: the real machine on a Linux terminal (real_host.h) and the
// virtual machine of the tests (virtual_host.h). Files are real in both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/disk/dos_disk.h"
#include "host/process/program_start.h"
#include "host/terminal/dos_key.h"
#include "host/terminal/text_grid.h"

namespace bv {

struct DosDateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  DosDisk& Disk() { return *disk_; }

  // Screen. The grid is owned by the screen library; the host shows it whenever it waits
  // (a key read, a key test, a pause), sending only the cells that changed.
  void AttachGrid(TextGrid* grid) { grid_ = grid; }
  TextGrid* Grid() { return grid_; }
  // Called when the attached grid goes away (the screen state unwinds as the program ends):
  // the host keeps a copy of it, so that the program's last screen is still shown after the
  // program has ended and Grid() stays valid.
  void DetachGrid(const TextGrid* grid) {
    if (grid != nullptr && grid_ == grid) {
      finalGrid_ = *grid;
      grid_ = &finalGrid_;
    }
  }
  virtual bool ColourDisplay() = 0;              // colour 80 x 25 available
  virtual CursorShape StartupCursorShape() = 0;  // the shape "the BIOS reports at start"
  virtual void ShowScreen() = 0;                 // bring the terminal up to date now

  // Keyboard. KeyWaiting never spins: it may wait up to about 50 ms before it answers false.
  virtual bool KeyWaiting() = 0;
  // The key test with a deadline: true as soon as a key is waiting, false once `milliseconds`
  // have passed without one. A loop that only has something to do at a known time (the clock
  // at the next minute) sleeps until then instead of polling. 0 looks without waiting, and so
  // without showing the screen.
  virtual bool KeyWaitingWithin(int milliseconds) = 0;
  virtual DosKey ReadKey() = 0;  // blocks until a key arrives

  // Clock and pauses; the bell (character 7 to the standard output).
  virtual DosDateTime Now() = 0;
  virtual void Pause(int milliseconds) = 0;
  virtual void Bell() = 0;

  // The environment block in its order (NAME=value strings, PATH in DOS form) and the
  // command tail (" /WORK"; empty without arguments).
  virtual std::vector<std::string> EnvironmentBlock() = 0;
  virtual std::string CommandTail() = 0;

  // Starts a program named by a DOS path with a command tail (split at blanks, no shell) in
  // the current directory, hands it the terminal and waits for it; the whole screen is drawn
  // afresh when it ends. Answers 0 when it ran, else the DOS error code
  // of the failed start (2, 5, 8, 10, 11).
  virtual int RunProgram(const std::string& dosPath, const std::string& tail) = 0;
  // RunProgram on one file of the current directory, named by its bare name: the file is the
  // program's one argument, as FileArgument gives it (./-SX.A03 for a name beginning with
  // "-", which the program would take for an option).
  int RunProgramOnFile(const std::string& dosPath, const std::string& fileName) {
    return RunProgram(dosPath, FileArgument(fileName));
  }

  // Plain lines, for the commands that show no screen (tav --list ...): CP437 text written as
  // one line on standard output or standard error, characters 128 to 255 in UTF-8.
  enum class Stream { kOutput, kError };
  virtual void WriteLine(Stream stream, const std::string& text) = 0;
  // A question before an answer is read from the keyboard (standard input): written on
  // standard error only when a person types there, so that a script's output holds none.
  virtual void Prompt(const std::string& text) = 0;

 protected:
  explicit Host(DosDisk* disk) : disk_(disk) {}
  DosDisk* disk_;
  TextGrid* grid_ = nullptr;
  TextGrid finalGrid_;
};

}  // namespace bv
