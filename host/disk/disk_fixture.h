// The machine of the disk tests: each test gets its own temporary host directory, and host
// files are made and read there directly (not through DosDisk), so a test sees what the
// DOS machine really left on the host.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/dos_disk.h"
#include "host/disk/scratch_directory.h"

namespace bv {

class DiskTest : public ::testing::Test {
 protected:
  // A test that sets up again (a fresh machine for each case) gets a fresh directory; the one
  // before goes.
  void SetUp() override {
    RemoveScratchDirectory(base_);
    base_ = MakeScratchDirectory("bv-disk");
  }
  void TearDown() override { RemoveScratchDirectory(base_); }

  // The host path of a name below the test's directory.
  std::string Host(const std::string& relative = "") const {
    return relative.empty() ? base_ : base_ + "/" + relative;
  }
  void MakeHostDir(const std::string& relative) const {
    std::filesystem::create_directories(Host(relative));
  }
  void WriteHost(const std::string& relative, const std::string& bytes) const {
    std::ofstream out(Host(relative), std::ios::binary);
    out << bytes;
  }
  std::string ReadHost(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  mode_t HostMode(const std::string& relative) const {
    struct stat st;
    if (stat(Host(relative).c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
  }
  // The host names in a directory, sorted.
  std::vector<std::string> HostNames(const std::string& relative = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Host(relative))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string base_;
};

// The drives C: (with C:\TAV) and D: in the test's directory, C:\ current.
class TwoDriveDiskTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    MakeHostDir("c/tav");
    MakeHostDir("d");
    disk_ = std::make_unique<DosDisk>("C=" + Host("c") + ";D=" + Host("d"), Host("c"));
  }
  DosDisk& disk() { return *disk_; }

  std::unique_ptr<DosDisk> disk_;
};

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace bv
