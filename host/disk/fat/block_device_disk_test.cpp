// The whole disk of a device, read from a tree of the form of /sys/dev/block that the test
// makes itself: a disk with a primary and a logical partition, and a device that /sys does not
// list. (Loop devices here may have no partition devices, so the kernel's own tree cannot show
// a partition.)
#include "host/disk/fat/block_device_disk.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "host/disk/fat/image_tools_fixture.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

class DiskOfDeviceTest : public FatScratchTest {
 protected:
  void SetUp() override {
    FatScratchTest::SetUp();
    // As the kernel lays it out: the links of /sys/dev/block lead into the devices' tree, where
    // a partition's directory lies inside its disk's.
    const std::string disk = Path("devices/pci0/host0/block/sdb");
    Entry(disk, "8:16", "", "");
    Entry(disk + "/sdb1", "8:17", "1", "2048");
    Entry(disk + "/sdb5", "8:21", "5", "1050687");
    fs::create_directories(Path("dev/block"));
    for (const auto& [number, target] : {std::pair<std::string, std::string>{"8:16", "sdb"},
                                         {"8:17", "sdb/sdb1"},
                                         {"8:21", "sdb/sdb5"}}) {
      fs::create_directory_symlink("../../devices/pci0/host0/block/" + target,
                                   Path("dev/block/" + number));
    }
  }
  static void Entry(const std::string& directory, const std::string& number,
                    const std::string& partition, const std::string& start) {
    fs::create_directories(directory);
    std::ofstream(directory + "/dev") << number << "\n";
    if (!partition.empty()) std::ofstream(directory + "/partition") << partition << "\n";
    if (!start.empty()) std::ofstream(directory + "/start") << start << "\n";
  }
};

TEST_F(DiskOfDeviceTest, APartitionLiesOnItsDiskAtItsStartAndADiskOnItself) {
  struct Case {
    dev_t device;
    const char* disk;
    uint64_t start;
    int partition;
  };
  for (const Case& c :
       {Case{makedev(8, 16), "8:16", 0, 0}, Case{makedev(8, 17), "8:16", 2048ull * 512, 1},
        Case{makedev(8, 21), "8:16", 1050687ull * 512, 5}, Case{makedev(8, 32), "", 0, 0}}) {
    const DeviceOnDisk on = DiskOfDevice(c.device, Path("dev/block"));
    EXPECT_EQ(on.disk, c.disk) << major(c.device) << ":" << minor(c.device);
    EXPECT_EQ(on.start, c.start) << major(c.device) << ":" << minor(c.device);
    EXPECT_EQ(on.partition, c.partition) << major(c.device) << ":" << minor(c.device);
  }
}

}  // namespace
}  // namespace bv
