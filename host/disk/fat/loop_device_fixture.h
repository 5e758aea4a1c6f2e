// Loop devices for the tests of block devices as drives: a test's own image file made a block
// device by losetup (the tests run as root), detached again when the test ends however it
// ends. The tests never open a device they did not make this way.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace bv {

class LoopDevice {
 public:
  // Attaches a loop device over `file`: the whole file, or `size` bytes from `offset` when
  // `size` is not 0 (a partition device), of `sectorBytes` logical sectors. Node() is empty
  // when losetup cannot make one, and Why() says why.
  explicit LoopDevice(const std::string& file, uint64_t offset = 0, uint64_t size = 0,
                      int sectorBytes = 512) {
    std::string command = "losetup -f --show";
    if (size != 0) {
      command += " -o " + std::to_string(offset) + " --sizelimit " + std::to_string(size);
    }
    if (sectorBytes != 512) command += " -b " + std::to_string(sectorBytes);
    command += " '" + file + "' 2>&1";
    // Tests that run at the same time may take the same free device: losetup then fails, and
    // is asked again.
    for (int attempt = 0; attempt < 5 && node_.empty(); ++attempt) {
      std::string output = Run(command);
      while (!output.empty() && output.back() == '\n') output.pop_back();
      if (output.rfind("/dev/loop", 0) == 0 && output.find('\n') == std::string::npos) {
        node_ = output;
      } else {
        why_ = "losetup cannot make a loop device here: " + output;
        usleep(100000);
      }
    }
  }
  ~LoopDevice() { Detach(); }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  // Detaches the device (the backing file then holds everything written to it).
  void Detach() {
    if (node_.empty()) return;
    Run("losetup -d " + node_ + " 2>&1");
    node_.clear();
  }

  const std::string& Node() const { return node_; }
  const std::string& Why() const { return why_; }
  // The device's number as /sys/class/block/NAME/dev gives it ("7:3").
  std::string Number() const {
    return Run("cat /sys/class/block/" + node_.substr(5) + "/dev 2>/dev/null | tr -d '\\n'");
  }

 private:
  static std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
    return output;
  }

  std::string node_, why_;
};

}  // namespace bv

// Skips the test, saying why, when the loop device could not be made.
#define BV_NEED_LOOP(device) \
  if ((device).Node().empty()) GTEST_SKIP() << (device).Why()
