// The order of an image drive's writes and syncs as the kernel sees them: strace, attached to
// the test itself, records every pwrite and fdatasync of the image while the drive changes a
// file. The fault seam counts a sync before it is made, so a sync dropped or moved is seen
// here alone. Every write is named by the region it lands in: the new contents (C), the
// table's copies (T), the directory (D), FAT32's FSInfo sector (I); a sync is S.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "host/disk/dos_disk.h"
#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_fixture.h"

namespace bv {
namespace {

struct Kind {
  ImageKind kind;
  const char* name;
};

// The process id of this process's tracer, 0 when none.
int TracerPid() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10));
  }
  return 0;
}

// strace attached to this process for the life of the object, writing what it sees to `log`.
class Tracer {
 public:
  explicit Tracer(const std::string& log) {
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string self = std::to_string(getpid());
    pid_ = fork();
    if (pid_ == 0) {
      execlp("strace", "strace", "-qq", "-e", "trace=pwrite64,fdatasync,fsync", "-o", log.c_str(),
             "-p", self.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 1000 && TracerPid() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    attached_ = TracerPid() != 0;
  }
  ~Tracer() { Stop(); }
  bool attached() const { return attached_; }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);  // strace detaches and writes out what it holds
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool attached_ = false;
};

class ImageSyncOrderTest : public ImageTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    ASSERT_EQ(Shell("command -v strace").status, 0) << "strace is needed (tools/setup-machine)";
    MakeImage(GetParam().kind, "disk.img", &offset_);
    MakeHostDir("host");
    OpenDisk();
    ASSERT_EQ(disk().ReplaceFile("C:\\AUTOEXEC.BAT", Bytes(std::string(3000, 'a'))), 0);
    ASSERT_EQ(disk().ReplaceFile("C:\\CONFIG.SYS", Bytes(std::string(3000, 'c'))), 0);
    // The regions, read from the volume past the drive.
    disk_.reset();
    FatVolume volume;
    const int fd = open(Host("disk.img").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    ASSERT_EQ(volume.Open(fd, offset_, static_cast<uint64_t>(st.st_size) - offset_, false), "");
    params_ = volume.Parameters();
    if (params_.fatBits == 32) {
      std::vector<uint32_t> root;
      ASSERT_TRUE(volume.Table().ChainOf(params_.rootCluster, &root));
      for (uint32_t c : root) {
        const uint64_t at = params_.dataOffset + uint64_t{c - kFirstCluster} * params_.clusterBytes;
        directory_.push_back({at, at + params_.clusterBytes});
      }
    } else {
      directory_.push_back(
          {params_.rootOffset, params_.rootOffset + uint64_t{params_.rootEntries} * kEntryBytes});
    }
    OpenDisk();
  }
  void OpenDisk() {
    disk_ = std::make_unique<DosDisk>("C=" + Host("disk.img") + ";H=" + Host("host"), Host("host"));
    std::string refusal;
    ASSERT_EQ(disk_->ImageRefusal(&refusal), 0) << refusal;
  }
  DosDisk& disk() { return *disk_; }

  // The region letter of a write at an image offset.
  char Region(uint64_t at) const {
    if (at < offset_) return '?';
    const uint64_t v = at - offset_;
    const uint64_t table = params_.TableOffset();
    if (v >= table && v < table + uint64_t{params_.fatCount} * params_.TableBytes()) return 'T';
    for (const auto& [from, to] : directory_) {
      if (v >= from && v < to) return 'D';
    }
    if (params_.fatBits == 32 && v / params_.sectorBytes == params_.fsInfoSector) return 'I';
    if (v >= params_.dataOffset) return 'C';
    return '?';
  }

  // What the drive does to the image while `change` runs: one letter a call, in order, and how
  // many writes each directory sector got.
  std::string Watch(const std::function<void()>& change, std::map<uint64_t, int>* sectors) {
    const std::string log = Host("strace.log");
    unlink(log.c_str());
    {
      Tracer tracer(log);
      EXPECT_TRUE(tracer.attached()) << "strace did not attach";
      change();
      tracer.Stop();
    }
    std::ifstream in(log);
    std::string calls;
    const std::regex write(R"(^pwrite64\(\d+, .*, (\d+), (\d+)\)\s*= (\d+))");
    const std::regex sync(R"(^f(data)?sync\(\d+\)\s*= 0)");
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, write)) {
        const uint64_t at = std::stoull(m[2]);
        const char region = Region(at);
        calls += region;
        if (region == 'D' && sectors != nullptr) ++(*sectors)[(at - offset_) / params_.sectorBytes];
      } else if (std::regex_search(line, sync)) {
        calls += 'S';
      }
    }
    return calls;
  }

  uint64_t offset_ = 0;
  FatParameters params_;
  std::vector<std::pair<uint64_t, uint64_t>> directory_;
  std::unique_ptr<DosDisk> disk_;
};

// Runs of one letter as one: how many writes a region takes depends on the file's size.
std::string Steps(const std::string& calls) {
  std::string steps;
  for (char c : calls) {
    if (steps.empty() || steps.back() != c || c == 'S') steps += c;
  }
  return steps;
}

TEST_P(ImageSyncOrderTest, ContentsTableEntryAndTheFormerChainAreSyncedInThatOrder) {
  // FAT32 keeps its free count in the FSInfo sector, written with the table it follows.
  const bool fat32 = GetParam().kind == ImageKind::kHardDisk32;
  struct Change {
    const char* what;
    std::function<int(DosDisk&)> run;
    std::string steps;  // what FAT12 and FAT16 show
    std::string fat32Steps;
  };
  const Change changes[] = {
      {"a new file",
       [](DosDisk& d) { return d.ReplaceFile("C:\\NEW.TXT", Bytes(std::string(9000, 'n'))); },
       "CSTSDS", "CSTISDS"},
      {"a file replaced",
       [](DosDisk& d) { return d.ReplaceFile("C:\\AUTOEXEC.BAT", Bytes(std::string(9000, 'r'))); },
       "CSTSDSTS", "CSTISDSTIS"},
      {"the pair switched",
       [](DosDisk& d) {
         StagedFile autoexec, config;
         if (int e =
                 d.StageReplace("C:\\AUTOEXEC.BAT", Bytes("new a"), nullptr, false, &autoexec)) {
           return e;
         }
         if (int e = d.StageReplace("C:\\CONFIG.SYS", Bytes("new c"), nullptr, false, &config)) {
           return e;
         }
         return d.Commit({&autoexec, &config});
       },
       "CSCSTSDSTS", "CSCSTISDSTIS"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    std::map<uint64_t, int> sectors;
    int error = -1;
    const std::string calls = Watch([&] { error = c.run(disk()); }, &sectors);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(calls.find('?'), std::string::npos) << calls;
    EXPECT_EQ(Steps(calls), fat32 ? c.fat32Steps : c.steps) << calls;
    // One write of one directory sector is the switch: never a sequence that ends whole.
    ASSERT_EQ(sectors.size(), 1u) << calls;
    EXPECT_EQ(sectors.begin()->second, 1) << calls;
  }
  disk_.reset();
  EXPECT_EQ(FsckProblems("disk.img", offset_), "");
}

INSTANTIATE_TEST_SUITE_P(Images, ImageSyncOrderTest,
                         ::testing::Values(Kind{ImageKind::kFloppy12, "Floppy12"},
                                           Kind{ImageKind::kHardDisk16, "HardDisk16"},
                                           Kind{ImageKind::kHardDisk32, "HardDisk32"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
