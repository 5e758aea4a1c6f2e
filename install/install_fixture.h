// The machine of the installer's in-process tests: a temporary directory per test with a
// distribution set as drive A: (the current directory, as when INSTALL is started from a
// floppy) and a boot drive C: with its root files, the installer run from its start to its end
// on scripted keys, and every message the progress window's status line showed, in order.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/scratch_directory.h"
#include "host/virtual_host.h"
#include "install/installer_flow.h"
#include "store/distribution_data.h"
#include "store/store.h"
#include "tests/fixtures/grid_text_fixture.h"
#include "tests/fixtures/run_end_fixture.h"

namespace bv {

// The virtual machine with a record of the status line: the installer brings each message to
// the terminal at once, so each one is seen here.
class InstallHost : public VirtualHost {
 public:
  using VirtualHost::VirtualHost;
  std::vector<std::string> statusMessages;
  std::function<void()> onPause;

  void ShowScreen() override {
    const std::string text = Trimmed(GridText(*Grid(), 13, 10, 60));
    if (!text.empty() && (statusMessages.empty() || statusMessages.back() != text)) {
      statusMessages.push_back(text);
    }
  }
  // The screen as it stood at every key read: what the user saw while typing.
  std::vector<TextGrid> keyScreens;
  DosKey ReadKey() override {
    keyScreens.push_back(*Grid());
    return VirtualHost::ReadKey();
  }
  void Pause(int milliseconds) override {
    if (onPause) onPause();
    VirtualHost::Pause(milliseconds);
  }
};

// The distribution set: source name and contents.
struct DistributionFile {
  const char* source;
  const char* target;
  bool program;
};
inline const std::vector<DistributionFile> kDistributionFiles = {
    {"TAV.EX_", "TAV.EXE", true},          {"TAV.CF_", "TAV.CFG", false},
    {"TAV.DA_", "TAV.DAT", false},         {"TAV262.DO_", "TAV262.DOC", false},
    {"ERROR.FR_", "ERROR.FRM", false},     {"README._", "README", false},
    {"README.CO_", "README.COM", true},    {"UPGRADE.EX_", "UPGRADE.EXE", true},
    {"HISTORY.DO_", "HISTORY.DOC", false},
};

class InstallMachine : public ::testing::Test {
 public:
  using End = RunEndKind;

  // The day of the installation, and the day the distribution files were made.
  static DosDateTime InstallationDay() { return DosDateTime{2026, 12, 21, 10, 30, 2, 0}; }
  static DosStamp DistributionDay() { return StampFromLocal(1995, 6, 30, 12, 0, 0); }

  void SetUp() override {
    base_ = MakeScratchDirectory("bv-install");
    std::filesystem::create_directories(base_ + "/a");
    std::filesystem::create_directories(base_ + "/c/DOS");
    WriteHost("c/AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\n");
    WriteHost("c/CONFIG.SYS", "FILES=30\r\nBUFFERS=20\r\n");
    for (const DistributionFile& f : kDistributionFiles) {
      std::string bytes = std::string("distributed ") + f.target + "\r\n";
      if (std::string(f.source) == "TAV.CF_") {
        auto record = DistributedSetupRecord();
        bytes.assign(record.begin(), record.end());
      } else if (std::string(f.source) == "TAV.DA_") {
        auto list = DistributedConfigList();
        bytes.assign(list.begin(), list.end());
      }
      WriteHost(std::string("a/") + f.source, bytes);
      chmod(HostPath(std::string("a/") + f.source).c_str(), f.program ? 0755 : 0644);
    }
    StartHost("a");
    for (const DistributionFile& f : kDistributionFiles) {
      DosStamp stamp = DistributionDay();
      ASSERT_EQ(host().Disk().SetStamp(std::string("A:\\") + f.source, stamp), 0);
    }
  }

  void TearDown() override {
    installer_.reset();
    host_.reset();
    RemoveScratchDirectory(base_);
  }

  // A fresh virtual machine whose current directory is the host directory `relative` (under
  // the test's directory); A: is the distribution, C: the boot drive.
  void StartHost(const std::string& relative) {
    installer_.reset();
    host_ = std::make_unique<InstallHost>(
        "A=" + base_ + "/a;C=" + (bootDrive_.empty() ? base_ + "/c" : bootDrive_),
        base_ + "/" + relative);
    host_->SetClock(InstallationDay());
    host_->recordPauseScreens = true;
  }

  // Drive C: is another host directory or a disk image from the next StartHost on.
  void SetBootDrive(const std::string& value) { bootDrive_ = value; }
  // Ends the machine's host: its drives are closed (an image's lock goes with them).
  void EndHost() {
    installer_.reset();
    host_.reset();
  }

  InstallHost& host() { return *host_; }
  DosDisk& disk() { return host_->Disk(); }
  Installer& installer() { return *installer_; }

  // Types a destination over the one the field offers, then Enter.
  void EnterDestination(const std::string& path) {
    for (int i = 0; i < 30; ++i) host().PushKey(Extended(scan::kDel));
    host().PushKeys(path);
    host().PushKey(Ordinary(13));
  }

  // Runs INSTALL from its start to its end on the scripted keys.
  void Run() {
    installer_ = std::make_unique<Installer>(*host_);
    end_ = CatchRunEnd([this] { RunInstall(*installer_); }, disk());
  }

  // INSTALL from drive A: with Enter on the destination and `choice` for the earlier release
  // (0: none asked); the nth counted step of the kind fails (0: none). Answers how many steps
  // of the kind the run made: the changes (kAny) or the reads, listings and opens (kAnyRead).
  // The host stays until the next StartHost or EndHost, so that the run's screen can be read.
  uint64_t InstallFailing(int choice, int failAt, FileStep kind = FileStep::kAny) {
    StartHost("a");
    host().PushKey(Ordinary(13));
    if (choice != 0) {
      host().PushKeys(std::to_string(choice));
      host().PushKey(Ordinary(13));
    }
    const auto count = [&] {
      return kind == FileStep::kAnyRead ? ReadStepCount(disk()) : FileOperationCount(disk());
    };
    const uint64_t start = count();
    FailNthFileOperation(disk(), failAt, kind);
    Run();
    FailNthFileOperation(disk(), 0);
    return count() - start;
  }

  End end() const { return end_.kind; }
  int exitCode() const { return end_.exitCode; }
  // The second line of the run-time error report of the last run ("" when it had none).
  const std::string& failureDetail() const { return end_.failureDetail; }

  // The rows of the screen as the run left it, trailing blanks cut.
  std::string Row(int row) const { return Trim(RowText(installer_->screen, row)); }
  std::vector<std::string> Rows(int first, int last) const {
    std::vector<std::string> rows;
    for (int row = first; row <= last; ++row) rows.push_back(Row(row));
    return rows;
  }
  std::pair<int, int> Cursor() const {
    return {installer_->screen.grid.cursorRow, installer_->screen.grid.cursorColumn};
  }
  // The texts of the screens shown during pauses, row by row.
  static std::string GridRow(const TextGrid& grid, int row, int column = 1, int length = 80) {
    return Trim(GridText(grid, row, column, length));
  }
  static bool AnyShows(const std::vector<TextGrid>& grids, int row, const std::string& text) {
    for (const TextGrid& grid : grids) {
      if (GridRow(grid, row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool AnyPauseScreenShows(int row, const std::string& text) const {
    return AnyShows(host_->pauseScreens, row, text);
  }
  bool AnyKeyScreenShows(int row, const std::string& text) const {
    return AnyShows(host_->keyScreens, row, text);
  }

  // Host files under the test's directory.
  std::string HostPath(const std::string& relative) const { return base_ + "/" + relative; }
  void WriteHost(const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(HostPath(relative)).parent_path());
    std::ofstream out(HostPath(relative), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void WriteHost(const std::string& relative, const std::vector<uint8_t>& bytes) {
    WriteHost(relative, std::string(bytes.begin(), bytes.end()));
  }
  template <size_t N>
  void WriteRecords(const std::string& relative,
                    const std::vector<std::array<uint8_t, N>>& records) {
    std::string bytes;
    for (const auto& r : records) bytes.append(r.begin(), r.end());
    WriteHost(relative, bytes);
  }
  std::string ReadHost(const std::string& relative) const {
    return ReadHostBytes(HostPath(relative));
  }
  bool HostExists(const std::string& relative) const {
    return std::filesystem::exists(HostPath(relative));
  }
  mode_t HostMode(const std::string& relative) const { return HostModeOf(HostPath(relative)); }
  // The names of the files in a host directory, in sorted order.
  std::vector<std::string> HostNames(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(HostPath(relative))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  SetupRecord SetupOnDisk(const std::string& dosPath) {
    SetupRecord r;
    EXPECT_EQ(disk().ReadRecord(dosPath, kSetupRecordSize, 0, r.bytes.data()), 0) << dosPath;
    return r;
  }
  ConfigEntry SlotOnDisk(const std::string& dosPath, int n) {
    ConfigEntry e;
    EXPECT_EQ(disk().ReadRecord(dosPath, kConfigEntrySize, n - 1, e.bytes.data()), 0) << dosPath;
    return e;
  }
  std::vector<std::string> Lines(const std::string& dosPath) {
    std::vector<std::string> lines;
    EXPECT_EQ(disk().ReadTextLines(dosPath, &lines), 0) << dosPath;
    return lines;
  }
  DosStamp Stamp(const std::string& dosPath) {
    DosStamp stamp;
    EXPECT_EQ(disk().GetStamp(dosPath, &stamp), 0) << dosPath;
    return stamp;
  }

  static std::string Trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

 private:
  std::string base_;
  std::string bootDrive_;
  std::unique_ptr<InstallHost> host_;
  std::unique_ptr<Installer> installer_;
  RunEnd end_;
};

}  // namespace bv
