// The machine of the keyboard and button tests: a virtual host with its own temporary
// directory as drive C:, and a TAV screen started on it (colour unless a test restarts it in
// monochrome).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "host/disk/scratch_directory.h"
#include "host/virtual_host.h"
#include "screen/screen.h"

namespace bv {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory("bv-input");
    Start(true);
  }
  void TearDown() override {
    screen_.reset();
    host_.reset();
    RemoveScratchDirectory(dir_);
  }

  // A fresh machine and screen, colour or monochrome.
  void Start(bool colour) {
    screen_.reset();
    host_ = std::make_unique<VirtualHost>("C=" + dir_, dir_);
    host_->SetColour(colour);
    screen_ = std::make_unique<Screen>(*host_);
    StartScreenLibrary(*screen_);
    StartScreen(*screen_);
  }

  VirtualHost& host() { return *host_; }
  Screen& screen() { return *screen_; }
  const Cell& At(int row, int column) const { return screen_->grid.At(row, column); }
  std::string Text(int row, int column, int length) const {
    return RowText(*screen_, row, column, length);
  }

 private:
  std::string dir_;
  std::unique_ptr<VirtualHost> host_;
  std::unique_ptr<Screen> screen_;
};

}  // namespace bv
