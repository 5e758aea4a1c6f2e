// An ending signal while TAV copies a large pair to the root of drive C: when C: is a FAT16
// hard-disk image: whenever the signal comes, the root holds one configuration or the other,
// TAV.CFG names the configuration the root holds (the signal waits until the record is
// written), and fsck.fat finds nothing wrong beyond clusters no file uses. The machine is the
// README's demo machine, copied into the image by mtools.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/disk/scratch_directory.h"
#include "store/setup_record.h"
#include "tests/fixtures/fat_image_fixture.h"
#include "tests/fixtures/host_files_fixture.h"
#include "tests/fixtures/program_run_fixture.h"

namespace bv::e2e {
namespace {

std::string RecordedAutoexecExt(const std::string& tavCfg) {
  SetupRecord record;
  if (tavCfg.size() < record.bytes.size()) return "";
  std::copy(tavCfg.begin(), tavCfg.begin() + record.bytes.size(), record.bytes.begin());
  return record.ActiveAutoexecExt();
}

class SignalDuringImageWriteE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = MakeScratchDirectory("bv-image-term");
    struct rlimit none = {0, 0};  // a QUIT dumps no core into the machine
    setrlimit(RLIMIT_CORE, &none);
    // The demo machine's drive C:, with a large WORK pair, as the files to put in each image.
    ASSERT_EQ(MakeDemoMachine(base_ + "/demo", base_).status, 0);
    const std::string c = base_ + "/demo/c";
    for (int i = 0; i < 6 * 1024 * 1024; ++i) big_ += static_cast<char>('A' + i % 23);
    for (int i = 0; i < 4 * 1024 * 1024; ++i) other_ += static_cast<char>('a' + i % 19);
    WriteHostFile(c + "/TAV/WORK.A02", big_);
    WriteHostFile(c + "/TAV/WORK.C02", other_);
    template_ = MakeImage("template.img");
  }
  void TearDown() override { RemoveScratchDirectory(base_); }

  // A fresh image holding the demo machine's drive C:.
  std::string MakeImage(const std::string& name) {
    const std::string image = base_ + "/" + name;
    std::string output;
    EXPECT_EQ(image::Shell("truncate -s 128M " + image::Quoted(image) +
                               " && echo 'start=2048, type=6' | sfdisk -q " + image::Quoted(image) +
                               " && mkfs.fat -F 16 --offset 2048 " + image::Quoted(image) +
                               " 130048 && mcopy -s -i " + image::Volume(image) + " " +
                               image::Quoted(base_ + "/demo/c") + "/* ::",
                           &output),
              0)
        << output;
    return image;
  }

  // A file of the image as mtools reads it.
  static std::string Get(const std::string& image, const std::string& name) {
    std::string output;
    EXPECT_EQ(image::Shell("mtype -i " + image::Volume(image) + " " + image::Quoted("::" + name),
                           &output),
              0)
        << name;
    return output;
  }

  std::string base_, big_, other_, template_;
};

TEST_F(SignalDuringImageWriteE2e, EveryEndingSignalWaitsForTheRecordOfTheNewPair) {
  int killed = 0, fresh = 0;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    for (int delay : {10, 40, 90, 160}) {
      SCOPED_TRACE(testing::Message() << strsignal(sig) << " after " << delay << " ms");
      const std::string image = base_ + "/hd.img";
      ASSERT_EQ(image::Shell("cp --sparse=always " + image::Quoted(template_) + " " +
                             image::Quoted(image)),
                0);
      const std::string oldAutoexec = Get(image, "AUTOEXEC.BAT");
      const std::string oldConfig = Get(image, "CONFIG.SYS");
      const std::string oldExt = RecordedAutoexecExt(Get(image, "TAV/TAV.CFG"));
      ASSERT_NE(oldExt, "A02");

      const pid_t pid = StartProgram(
          "tav", {"/WORK"},
          {"BOOTVANE_DRIVES=C=" + image, "BOOTVANE_CWD=C:\\TAV", "PATH=/usr/bin:/bin"}, base_);
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      kill(pid, sig);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);

      const std::string autoexec = Get(image, "AUTOEXEC.BAT");
      const std::string config = Get(image, "CONFIG.SYS");
      const bool old = autoexec == oldAutoexec && config == oldConfig;
      const bool isNew = autoexec == big_ && config == other_;
      EXPECT_TRUE(old || isNew) << "the root holds half of each configuration";
      EXPECT_EQ(RecordedAutoexecExt(Get(image, "TAV/TAV.CFG")), isNew ? "A02" : oldExt);
      EXPECT_EQ(image::FsckBeyondLostClusters(image), "");
      EXPECT_TRUE(image::Unlocked(image));
      if (WIFSIGNALED(status)) {
        ++killed;
        EXPECT_EQ(WTERMSIG(status), sig);
      } else {
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 80);  // done before the signal came: the restart
        EXPECT_TRUE(isNew);
      }
      if (isNew) ++fresh;
      unlink(image.c_str());
    }
  }
  std::printf("%d runs ended by the signal, %d with the new pair\n", killed, fresh);
  EXPECT_GT(killed, 0) << "no run was still going when its signal came";
  EXPECT_GT(fresh, 0) << "no run got as far as the copy";
}

}  // namespace
}  // namespace bv::e2e
