// The virtual DOS machine of the tests: real files under a test's own drive directories, a
// screen grid the test reads, scripted keys (with "no key yet" steps so that clocks can run),
// a virtual clock whose pauses return at once, counted bells, recorded program starts with
// chosen results, and an environment and command tail of the test's choosing.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace bv {

// Thrown when a program waits for a key the script does not hold (ReadKey on an empty script,
// or about 1000 key tests in a row on an empty script): a test that forgot a key fails
// instead of hanging. Each "no key yet" step a key test takes moves the virtual clock on by
// the time the test waited: 50 ms for KeyWaiting, the whole deadline for KeyWaitingWithin;
// the tests on an empty script let no time pass.
struct KeyScriptExhausted {};

struct ProgramStartRecord {
  std::string dosPath;
  std::string tail;
};

class VirtualHost : public Host {
 public:
  // drives as BOOTVANE_DRIVES; the current directory as a host path.
  VirtualHost(const std::string& drives, const std::string& hostWorkingDirectory);
  ~VirtualHost() override;
  // The empty scratch directory that stands for the host's own tree (Z: unless mapped).
  const std::string& HostTree() const { return hostTree_; }

  // Test controls.
  void PushKey(DosKey key) { script_.push_back(Step{false, key}); }
  void PushKeys(const std::string& text);  // ordinary keys, one per character
  void PushNoKey(int polls = 1);           // key tests answer false this many times
  size_t KeysLeft() const;                 // keys still scripted ("no key" steps not counted)
  void SetColour(bool colour) { colour_ = colour; }
  void SetStartupCursor(CursorShape shape) { startupCursor_ = shape; }
  void SetEnvironment(std::vector<std::string> block) { environment_ = std::move(block); }
  void SetCommandTail(std::string tail) { tail_ = std::move(tail); }
  void SetClock(DosDateTime now) { now_ = now; }
  // The result the next program starts answer (0 = ran).
  void SetProgramResult(int dosError) { programResult_ = dosError; }
  // What a program that starts does while it runs (an editor changing its file), called after
  // its start is recorded; not called for a start that fails.
  std::function<void(const ProgramStartRecord&)> whileProgramRunning;

  // What the program did.
  int bells = 0;
  int64_t pausedMilliseconds = 0;
  std::vector<int> pauses;
  // With recordPauseScreens set, every pause keeps the screen as it stands then, so a test can
  // read a window that is shown for a while and closed again.
  bool recordPauseScreens = false;
  std::vector<TextGrid> pauseScreens;
  std::vector<ProgramStartRecord> programStarts;
  // The plain lines written (CP437, as the program gave them) and the prompts.
  std::vector<std::string> outputLines, errorLines, prompts;
  // The screen as the first wait (a key test, a key read, a pause) or ShowScreen found it:
  // what the real machine puts on the terminal first.
  std::optional<TextGrid> firstShown;

  // Host.
  bool ColourDisplay() override { return colour_; }
  CursorShape StartupCursorShape() override { return startupCursor_; }
  void ShowScreen() override { NoteShown(); }
  bool KeyWaiting() override;
  bool KeyWaitingWithin(int milliseconds) override;
  DosKey ReadKey() override;
  DosDateTime Now() override { return now_; }
  void Pause(int milliseconds) override;
  void Bell() override { ++bells; }
  std::vector<std::string> EnvironmentBlock() override { return environment_; }
  std::string CommandTail() override { return tail_; }
  int RunProgram(const std::string& dosPath, const std::string& tail) override;
  void WriteLine(Stream stream, const std::string& text) override {
    (stream == Stream::kOutput ? outputLines : errorLines).push_back(text);
  }
  void Prompt(const std::string& text) override { prompts.push_back(text); }

 private:
  struct Step {
    bool none;
    DosKey key;
  };
  void NoteShown() {
    if (!firstShown && grid_ != nullptr) firstShown = *grid_;
  }
  std::string hostTree_;
  std::unique_ptr<DosDisk> ownedDisk_;
  std::deque<Step> script_;
  int idlePolls_ = 0;
  bool colour_ = true;
  CursorShape startupCursor_{6, 7};
  std::vector<std::string> environment_;
  std::string tail_;
  DosDateTime now_{1992, 1, 3, 9, 5, 4, 0};
  int programResult_ = 0;
};

}  // namespace bv
