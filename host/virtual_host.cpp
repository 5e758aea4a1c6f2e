#include "host/virtual_host.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>

namespace bv {

namespace {

// A test that polls an empty script this often is waiting for a key it never pushed: it
// fails instead of spinning forever.
constexpr int kIdlePollLimit = 1000;

// Each KeyWaiting that answers "none" stands for the real host's wait of about 50 ms.
constexpr int kIdlePollMilliseconds = 50;

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back; the virtual clock
// counts in milliseconds so that pauses and idle polls carry across midnight and month ends.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (m <= 2));
  *month = m;
  *day = d;
}

DosDateTime Advance(const DosDateTime& t, int64_t milliseconds) {
  int64_t ms = DaysFromCivil(t.year, t.month, t.day) * 86400000 +
               ((t.hour * 60 + t.minute) * 60 + t.second) * int64_t{1000} + t.hundredths * 10 +
               milliseconds;
  int64_t days = ms / 86400000;
  int64_t rest = ms % 86400000;
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  DosDateTime out;
  CivilFromDays(days, &out.year, &out.month, &out.day);
  out.hour = static_cast<int>(rest / 3600000);
  out.minute = static_cast<int>(rest / 60000 % 60);
  out.second = static_cast<int>(rest / 1000 % 60);
  out.hundredths = static_cast<int>(rest % 1000 / 10);
  return out;
}

}  // namespace

// The host's own tree of a virtual machine (Z: unless mapped) is an empty scratch directory
// of its own: a test may never be able to write outside its scratch directories, even when
// the read-only Z: is broken.
VirtualHost::VirtualHost(const std::string& drives, const std::string& hostWorkingDirectory)
    : Host(nullptr) {
  char pattern[] = "/tmp/bv-host-tree-XXXXXX";
  if (mkdtemp(pattern) != nullptr) hostTree_ = pattern;
  ownedDisk_ = std::make_unique<DosDisk>(drives, hostWorkingDirectory,
                                         hostTree_.empty() ? "/nonexistent-host-tree" : hostTree_);
  disk_ = ownedDisk_.get();
}

VirtualHost::~VirtualHost() {
  ownedDisk_.reset();
  if (!hostTree_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(hostTree_, ignored);
  }
}

void VirtualHost::PushKeys(const std::string& text) {
  for (char c : text) PushKey(Ordinary(static_cast<uint8_t>(c)));
}

void VirtualHost::PushNoKey(int polls) {
  for (int i = 0; i < polls; ++i) script_.push_back(Step{true, DosKey{}});
}

size_t VirtualHost::KeysLeft() const {
  size_t keys = 0;
  for (const Step& step : script_) keys += step.none ? 0 : 1;
  return keys;
}

bool VirtualHost::KeyWaiting() { return KeyWaitingWithin(kIdlePollMilliseconds); }

bool VirtualHost::KeyWaitingWithin(int milliseconds) {
  disk_->NoteTimePassed();
  if (milliseconds > 0) NoteShown();
  if (!script_.empty() && !script_.front().none) {
    idlePolls_ = 0;
    return true;
  }
  if (script_.empty()) {
    // The script has ended: these tests only find a key that was never pushed, and no time
    // passes in them, so the screen a test ends on shows the time of its last step.
    if (++idlePolls_ >= kIdlePollLimit) throw KeyScriptExhausted{};
    return false;
  }
  idlePolls_ = 0;
  script_.pop_front();
  // A "no key yet" step: the whole wait passed.
  now_ = Advance(now_, milliseconds > 0 ? milliseconds : 0);
  return false;
}

DosKey VirtualHost::ReadKey() {
  disk_->NoteTimePassed();
  NoteShown();
  // A read blocks until a key comes: the "no key yet" steps before it pass as idle time.
  while (!script_.empty() && script_.front().none) {
    script_.pop_front();
    now_ = Advance(now_, kIdlePollMilliseconds);
  }
  if (script_.empty()) throw KeyScriptExhausted{};
  idlePolls_ = 0;
  DosKey key = script_.front().key;
  script_.pop_front();
  return key;
}

void VirtualHost::Pause(int milliseconds) {
  disk_->NoteTimePassed();
  NoteShown();
  pauses.push_back(milliseconds);
  if (recordPauseScreens && grid_ != nullptr) pauseScreens.push_back(*grid_);
  pausedMilliseconds += milliseconds;
  now_ = Advance(now_, milliseconds);
}

int VirtualHost::RunProgram(const std::string& dosPath, const std::string& tail) {
  programStarts.push_back(ProgramStartRecord{dosPath, tail});
  disk_->NoteTimePassed();
  if (programResult_ == 0 && whileProgramRunning) {
    const ProgramStartRecord started = programStarts.back();
    whileProgramRunning(started);
  }
  return programResult_;
}

}  // namespace bv
