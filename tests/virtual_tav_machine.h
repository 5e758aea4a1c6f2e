// A DOS machine for in-process tests of TAV: a temporary directory as drive C: with TAV
// installed in C:\TAV (TAV.CFG and TAV.DAT built with the store's own record code), stored
// configuration pairs, root files, scripted keys on the virtual host, and a whole run of TAV
// whose end (exit code, restart, run-time error, or a key the script did not hold) is kept.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "activate/tav.h"
#include "host/disk/scratch_directory.h"
#include "host/process/failure_detail.h"
#include "host/process/program_end.h"
#include "host/terminal/dos_key.h"
#include "host/virtual_host.h"
#include "startup/startup.h"
#include "store/distribution_data.h"
#include "store/store.h"
#include "tests/host_files.h"

namespace bv {

// A stamp that stands for "the day the configuration was stored".
inline DosStamp StoredDay(int minute = 5) { return StampFromLocal(1992, 1, 3, 9, minute, 4); }

class TavMachine : public ::testing::Test {
 public:
  enum class End { None, Program, Restart, RuntimeError, KeysRanOut };

  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-tav");
    std::filesystem::create_directory(dir_ + "/TAV");
    moreDrives_.clear();
    Reset();
  }

  // A fresh virtual host (no keys, bells or pauses recorded) and the store as a fresh
  // installation holds it, with no active configuration; files already written stay.
  void Reset() {
    tav_.reset();
    host_ = MakeHost("C=" + dir_ + moreDrives_, dir_ + "/TAV");
    host_->SetEnvironment({"PATH=C:\\DOS"});
    setup_.bytes = DistributedSetupRecord();
    setup_.SetActiveDescription("");
    setup_.SetActiveAutoexecExt("");
    setup_.SetActiveConfigExt("");
    setup_.SetRunCount(5);  // neither the first-run set-up nor the setup screen
    const std::vector<uint8_t> list = DistributedConfigList();
    for (int n = 0; n < kSlotCount; ++n) {
      std::copy(list.begin() + n * kConfigEntrySize, list.begin() + (n + 1) * kConfigEntrySize,
                slots_[n].bytes.begin());
    }
    end_ = End::None;
    exitCode_ = -1;
    failureDetail_.clear();
  }

  void TearDown() override {
    tav_.reset();
    host_.reset();
    RemoveScratchDirectory(dir_);
  }

  // A fresh machine in a fresh directory, for each case of a table.
  void Restart() {
    TearDown();
    SetUp();
  }

  // Every file of the machine with its bytes, by its host path, but those whose bare name is
  // in leftOut (files a start rewrites, such as TAV.CFG with its run count).
  std::map<std::string, std::string> MachineFiles(const std::set<std::string>& leftOut) const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
      if (!e.is_regular_file() || leftOut.count(e.path().filename().string()) != 0) continue;
      files[e.path().string()] = ReadHostBytes(e.path().string());
    }
    return files;
  }

  // The machine's host; a fixture that watches the screens a run waits on gives its own.
  virtual std::unique_ptr<VirtualHost> MakeHost(const std::string& drives,
                                                const std::string& workingDirectory) {
    return std::make_unique<VirtualHost>(drives, workingDirectory);
  }

  // Drive D: as well, the directory "D" beside C:'s files; the host is made afresh (Reset).
  void AddDriveD() {
    std::filesystem::create_directory(dir_ + "/D");
    moreDrives_ = ";D=" + dir_ + "/D";
    Reset();
  }

  // Ends the machine's host: its drives are closed (an image's lock goes with them). Reset
  // makes a new one.
  void EndHost() {
    tav_.reset();
    host_.reset();
  }

  VirtualHost& host() { return *host_; }
  DosDisk& disk() { return host_->Disk(); }
  Tav& tav() { return *tav_; }
  SetupRecord& setup() { return setup_; }
  ConfigEntry& slot(int n) { return slots_[n - 1]; }
  const std::string& hostDir() const { return dir_; }

  // Slot n holds a configuration whose stored files carry the header and the given lines,
  // stamped `stamp` (the CONFIG part two seconds later, so the two parts differ).
  void AddEntry(int n, const std::string& description, const std::string& fileName,
                const std::string& password = "", DosStamp stamp = StoredDay()) {
    ConfigEntry& e = slot(n);
    e.SetDescription(description);
    e.SetFileName(fileName);
    e.SetPassword(password);
    WriteStored(StoredFileName(e, FilePart::Autoexec),
                {HeaderLine(description, FilePart::Autoexec), "PATH C:\\DOS;C:\\" + fileName},
                stamp);
    DosStamp configStamp = stamp;
    configStamp.second += 2;
    configStamp.hasHostTime = false;
    WriteStored(StoredFileName(e, FilePart::Config),
                {HeaderLine(description, FilePart::Config), "FILES=" + std::to_string(20 + n)},
                configStamp);
  }

  // Slot n is the active configuration and the root files hold copies of its pair.
  void MakeActive(int n) {
    ConfigEntry& e = slot(n);
    setup_.SetActiveDescription(e.Description());
    setup_.SetActiveAutoexecExt(e.AutoexecExt());
    setup_.SetActiveConfigExt(e.ConfigExt());
    CopyWithStamp("C:\\TAV\\" + StoredFileName(e, FilePart::Autoexec), "C:\\AUTOEXEC.BAT");
    CopyWithStamp("C:\\TAV\\" + StoredFileName(e, FilePart::Config), "C:\\CONFIG.SYS");
  }

  // A root file changed behind TAV's back: other lines, saved later.
  void EditRootByHand(const std::string& rootName) {
    WriteStored("C:\\" + rootName, {"REM changed by hand", "ECHO ON"},
                StampFromLocal(1993, 6, 1, 12, 0, 0));
  }

  void WriteStored(const std::string& path, const std::vector<std::string>& lines, DosStamp stamp) {
    disk().SetArchiveAlone(path);  // a root file a run left read-only; ignored when missing
    ASSERT_EQ(disk().WriteTextLines(path, lines), 0) << path;
    stamp.hasHostTime = false;
    ASSERT_EQ(disk().SetStamp(path, stamp), 0) << path;
  }

  void CopyWithStamp(const std::string& from, const std::string& to) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(disk().ReadFile(from, &bytes), 0) << from;
    DosStamp stamp;
    ASSERT_EQ(disk().GetStamp(from, &stamp), 0);
    disk().SetArchiveAlone(to);
    ASSERT_EQ(disk().ReplaceFile(to, bytes, &stamp), 0) << to;
  }

  // The keys of F1 saving a new entry of that description with the pair from the root files.
  void PushAddFromRootKeys(const std::string& description) {
    host_->PushKey(Extended(scan::kF1));
    host_->PushKeys(description);
    for (int i = 0; i < 4; ++i) host_->PushKey(Ordinary(13));  // fields, then the save
    host_->PushKeys("n");                                      // the pair from the root files
  }

  // TAV.CFG and TAV.DAT as the test has set them up.
  void WriteStore() {
    ASSERT_EQ(disk().ReplaceFile("C:\\TAV\\TAV.CFG",
                                 std::vector<uint8_t>(setup_.bytes.begin(), setup_.bytes.end())),
              0);
    std::vector<uint8_t> list;
    for (const ConfigEntry& e : slots_) list.insert(list.end(), e.bytes.begin(), e.bytes.end());
    ASSERT_EQ(disk().ReplaceFile("C:\\TAV\\TAV.DAT", list, nullptr, true), 0);
  }

  // Writes the store and runs TAV from its start to its end on the scripted keys;
  // justBeforeStart runs once the machine is ready, as TAV starts.
  void Run(const std::function<void()>& justBeforeStart = {}) {
    WriteStore();
    if (justBeforeStart) justBeforeStart();
    tav_ = std::make_unique<Tav>(*host_);
    end_ = End::None;
    failureDetail_.clear();
    try {
      RunTav(*tav_);
    } catch (const ProgramEnd& e) {
      end_ = End::Program;
      exitCode_ = e.code;
    } catch (const RestartRequest& r) {
      end_ = End::Restart;
      cold_ = r.cold;
    } catch (const RuntimeFailure& f) {
      end_ = End::RuntimeError;
      exitCode_ = f.number;
      failureDetail_ = ReportDetail(f, disk());
    } catch (const KeyScriptExhausted&) {
      end_ = End::KeysRanOut;
    }
  }

  // Writes the store and brings TAV up to the point where the main screen would be built:
  // screen started, store open, setup loaded. Tests then call the procedures themselves.
  void Open() {
    WriteStore();
    tav_ = std::make_unique<Tav>(*host_);
    StartScreenLibrary(tav_->screen);
    StartScreen(tav_->screen);
    OpenStore(tav_->store);
    LoadSetup(tav_->store, {});
  }

  End end() const { return end_; }
  int exitCode() const { return exitCode_; }
  bool cold() const { return cold_; }
  // The second line of the run-time error report the run ended with.
  const std::string& failureDetail() const { return failureDetail_; }

  // The setup record and slots as the files hold them now.
  SetupRecord SetupOnDisk() {
    SetupRecord r;
    EXPECT_EQ(disk().ReadRecord("C:\\TAV\\TAV.CFG", kSetupRecordSize, 0, r.bytes.data()), 0);
    return r;
  }
  ConfigEntry SlotOnDisk(int n) {
    ConfigEntry e;
    EXPECT_EQ(disk().ReadRecord("C:\\TAV\\TAV.DAT", kConfigEntrySize, n - 1, e.bytes.data()), 0);
    return e;
  }

  std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(disk().ReadFile(path, &bytes), 0) << path;
    return bytes;
  }
  DosStamp Stamp(const std::string& path) {
    DosStamp stamp;
    EXPECT_EQ(disk().GetStamp(path, &stamp), 0) << path;
    return stamp;
  }
  // A text file's lines as DosDisk reads them.
  std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    EXPECT_EQ(disk().ReadTextLines(path, &lines), 0) << path;
    return lines;
  }
  // The names of the files in the home directory C:\TAV.
  std::set<std::string> HomeFiles() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(hostDir() + "/TAV")) {
      names.insert(e.path().filename().string());
    }
    return names;
  }

  // The screen as the run left it.
  const TextGrid& grid() { return tav_->screen.grid; }
  std::string Text(int row, int column, int length) {
    return RowText(tav_->screen, row, column, length);
  }
  // A row's text with its trailing blanks cut.
  std::string Row(int row) {
    std::string text = RowText(tav_->screen, row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  uint8_t AttrAt(int row, int column) { return grid().At(row, column).attr; }
  // The screen is the expected one cell for cell (character and attribute).
  void ExpectScreenIs(const TextGrid& expected) {
    for (int row = 1; row <= kScreenRows; ++row) {
      ASSERT_EQ(GridText(grid(), row, 1, kScreenColumns),
                GridText(expected, row, 1, kScreenColumns))
          << "row " << row;
      for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(grid().At(row, column), expected.At(row, column))
            << "row " << row << " column " << column;
      }
    }
  }
  int PairAttr(int k) { return Pair(tav_->screen, k); }

  static std::string GridText(const TextGrid& g, int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(g.At(row, column + i).ch);
    return text;
  }

 private:
  std::string dir_;
  std::string moreDrives_;  // BOOTVANE_DRIVES entries after C:'s
  std::unique_ptr<VirtualHost> host_;
  std::unique_ptr<Tav> tav_;
  SetupRecord setup_;
  std::array<ConfigEntry, kSlotCount> slots_{};
  End end_ = End::None;
  int exitCode_ = -1;
  std::string failureDetail_;
  bool cold_ = false;
};

}  // namespace bv
