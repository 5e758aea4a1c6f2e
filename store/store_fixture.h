// The machine of the store tests: a fresh temporary host directory as drive C: per test, the
// home directory C:\TAV current, a setup file and a list file of the test's making, and the
// store opened on them. Host files are made and read directly, so a test sees what the store
// really left on disk.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "host/process/program_end.h"
#include "host/virtual_host.h"
#include "store/store.h"

namespace bv {

// Runs a statement that must end in the run-time error report and answers its number (0
// when it did not end so).
template <typename F>
int RunTimeErrorOf(F&& f) {
  try {
    f();
  } catch (const RuntimeFailure& failure) {
    return failure.number;
  }
  return 0;
}

// Its helpers are public so that the case tables' lambdas can reach them.
class StoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    base_ = MakeScratchDirectory("bv-store");
    std::filesystem::create_directories(Host("TAV"));
    StartMachine("TAV");
  }
  void TearDown() override {
    store.reset();
    host.reset();
    RemoveScratchDirectory(base_);
  }

  // A new machine whose current directory is the host directory `relative` under C:.
  void StartMachine(const std::string& relative) {
    store.reset();
    host = std::make_unique<VirtualHost>("C=" + Host(), Host(relative));
    store = std::make_unique<Store>(*host);
  }

  // The host path of a name below drive C:.
  std::string Host(const std::string& relative = "") const {
    return relative.empty() ? base_ + "/c" : base_ + "/c/" + relative;
  }
  void WriteHost(const std::string& relative, const std::string& bytes) const {
    std::ofstream out(Host(relative), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void WriteHostBytes(const std::string& relative, const uint8_t* bytes, size_t size) const {
    std::ofstream out(Host(relative), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }
  std::string ReadHost(const std::string& relative) const { return ReadHostBytes(Host(relative)); }
  bool HostExists(const std::string& relative) const {
    return std::filesystem::exists(Host(relative));
  }
  mode_t HostMode(const std::string& relative) const { return HostModeOf(Host(relative)); }
  void MakeHostReadOnly(const std::string& relative) const {
    ASSERT_EQ(chmod(Host(relative).c_str(), 0444), 0);
  }
  bool HostReadOnly(const std::string& relative) const { return (HostMode(relative) & 0222) == 0; }

  // Sets a file's stamp through the machine (a DOS path).
  void Stamp(const std::string& dosPath, int year, int month, int day, int hour, int minute,
             int second) {
    ASSERT_EQ(
        host->Disk().SetStamp(dosPath, StampFromLocal(year, month, day, hour, minute, second)), 0);
  }
  DosStamp StampOf(const std::string& dosPath) {
    DosStamp stamp;
    EXPECT_EQ(host->Disk().GetStamp(dosPath, &stamp), 0);
    return stamp;
  }

  // A setup record as an installed, used system has it, with the home directory C:\TAV.
  static SetupRecord UsedSetup() {
    SetupRecord r;
    r.SetBootDrive("C:\\");
    r.SetHomeDirectory("C:\\TAV");
    r.SetRebootMode("W");
    r.SetEditorPath("Z:\\USR\\BIN\\VI");
    r.SetActiveDescription("Network");
    r.SetActiveAutoexecExt("A02");
    r.SetActiveConfigExt("C02");
    r.SetRunCount(5);
    r.SetRootReadOnly("N");
    r.SetUsingCache("N");
    return r;
  }

  // A list of 20 free slots carrying their extensions.
  static std::vector<ConfigEntry> EmptyList() {
    std::vector<ConfigEntry> list(kSlotCount);
    for (int n = 1; n <= kSlotCount; ++n) {
      SlotExtensionPair ext = SlotExtensions(n);
      list[n - 1].SetAutoexecExt(ext.autoexecExt);
      list[n - 1].SetConfigExt(ext.configExt);
    }
    return list;
  }
  static void Use(std::vector<ConfigEntry>& list, int n, const std::string& description,
                  const std::string& fileName, const std::string& password = "") {
    list[n - 1].SetDescription(description);
    list[n - 1].SetFileName(fileName);
    list[n - 1].SetPassword(password);
  }

  // Writes TAV.CFG and TAV.DAT (the first `records` slots of the list) in the host directory
  // `relative`.
  void WriteStoreFiles(const SetupRecord& setup, const std::vector<ConfigEntry>& list,
                       const std::string& relative = "TAV", size_t records = kSlotCount) {
    WriteHostBytes(relative + "/TAV.CFG", setup.bytes.data(), setup.bytes.size());
    std::string bytes;
    for (size_t i = 0; i < records && i < list.size(); ++i) {
      bytes.append(reinterpret_cast<const char*>(list[i].bytes.data()), list[i].bytes.size());
    }
    WriteHost(relative + "/TAV.DAT", bytes);
  }

  // Writes the store files and opens the store on them.
  void OpenWith(const SetupRecord& setup, const std::vector<ConfigEntry>& list) {
    WriteStoreFiles(setup, list);
    OpenStore(*store);
    ReadSetupRecord(*store);
  }

  ConfigEntry SlotOnDisk(int n, const std::string& relative = "TAV") const {
    std::string bytes = ReadHost(relative + "/TAV.DAT");
    ConfigEntry e;
    std::copy_n(bytes.begin() + (n - 1) * kConfigEntrySize, kConfigEntrySize, e.bytes.begin());
    return e;
  }

  std::string base_;
  std::unique_ptr<VirtualHost> host;
  std::unique_ptr<Store> store;
};

}  // namespace bv
