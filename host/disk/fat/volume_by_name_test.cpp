// Volumes named by serial number or label, found on loop devices this test makes: the list of
// block devices it searches is a directory of the test's own that names only those devices, so
// no other device of the machine is opened.
#include "host/disk/fat/volume_by_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/disk/fat/image_tools_fixture.h"
#include "host/disk/fat/loop_device_fixture.h"

namespace bv {
namespace {

// Checks the volume search and the test of its name forms against small FAT images attached as
// loop devices. A directory "block" in the scratch area takes the place of /sys/class/block, and a
// device is searched only after List has entered it there. Each search test makes its images,
// attaches them, skips if that failed, lists them and then calls Find.
class VolumeByNameTest : public FatScratchTest {
 protected:
  void SetUp() override {
    FatScratchTest::SetUp();
    std::filesystem::create_directory(Path("block"));
  }
  // A superfloppy volume of the serial number and label, as blkid would find them.
  void MakeVolume(const std::string& name, const std::string& serial, const std::string& label) {
    // The size is in blocks of 1024 bytes, so 8192 makes an 8 MiB image. mkfs.fat takes the serial
    // number without the hyphen that the search puts in: 1234ABCD is found as 1234-ABCD.
    MustRun("mkfs.fat -C -F 12 -i " + serial + " -n " + label + " " + Quoted(Path(name)) + " 8192");
  }
  // The device listed as the kernel lists it in /sys/class/block.
  void List(const LoopDevice& loop) {
    // Cuts off "/dev/", so /dev/loop3 is listed as block/loop3. An empty node would make substr
    // throw, hence BV_NEED_LOOP before List.
    const std::string entry = Path("block/" + loop.Node().substr(5));
    std::filesystem::create_directory(entry);
    // The search passes over an entry whose number differs from that of its /dev node.
    std::ofstream(entry + "/dev") << loop.Number() << "\n";
  }
  std::string Find(const std::string& value, std::string* device) {
    // The search sets the device only on a single match, so an earlier result must not linger.
    device->clear();
    return FindVolumeByName(value, Path("block"), device);
  }
};

TEST_F(VolumeByNameTest, TheSerialNumberOrTheLabelFindsTheDeviceThatHoldsIt) {
  ASSERT_NO_FATAL_FAILURE(MakeVolume("card.img", "1234ABCD", "CARD"));
  ASSERT_NO_FATAL_FAILURE(MakeVolume("other.img", "0BAD0BAD", "OTHER"));
  LoopDevice card(Path("card.img")), other(Path("other.img"));
  BV_NEED_LOOP(card);
  BV_NEED_LOOP(other);
  List(card);
  List(other);
  const struct {
    const char* value;
    const LoopDevice* holder;
  } cases[] = {
      {"UUID=1234-ABCD", &card}, {"UUID=1234-abcd", &card}, {"LABEL=CARD", &card},
      {"LABEL=card", &card},     {"LABEL=OTHER", &other},   {"UUID=0BAD-0BAD", &other},
  };
  for (const auto& c : cases) {
    std::string device;
    EXPECT_EQ(Find(c.value, &device), "") << c.value;
    EXPECT_EQ(device, c.holder->Node()) << c.value;
  }
  std::string device;
  EXPECT_EQ(Find("UUID=1234-ABCE", &device),
            "no block device holds a FAT volume of serial number 1234-ABCE");
  EXPECT_EQ(device, "");
  // The whole label is compared, so the start of CARD does not match.
  EXPECT_EQ(Find("LABEL=CAR", &device), "no block device holds a FAT volume of label CAR");
}

TEST_F(VolumeByNameTest, APartitionOfADiskWithoutPartitionDevicesIsNamedWithItsNumber) {
  // The first partition's 8192 sectors are 4096 KiB; the second runs from sector 10240 to the end
  // at 32768, 22528 sectors or 11264 KiB.
  MustRun("truncate -s 16M " + Quoted(Path("hd.img")) +
          " && printf 'start=2048, size=8192, type=6\\nstart=10240, type=6\\n' | sfdisk -q " +
          Quoted(Path("hd.img")) + " && mkfs.fat -F 12 -i 11112222 -n FIRST --offset 2048 " +
          Quoted(Path("hd.img")) + " 4096 && mkfs.fat -F 16 -i 33334444 -n SECOND --offset 10240 " +
          Quoted(Path("hd.img")) + " 11264");
  LoopDevice disk(Path("hd.img"));
  BV_NEED_LOOP(disk);
  // The entry gets no partition children, which sends the search into the partition table.
  List(disk);
  std::string device;
  EXPECT_EQ(Find("LABEL=SECOND", &device), "");
  EXPECT_EQ(device, disk.Node() + "@2");
  EXPECT_EQ(Find("UUID=1111-2222", &device), "");
  EXPECT_EQ(device, disk.Node() + "@1");
}

TEST_F(VolumeByNameTest, AVolumeOnSeveralDevicesIsRefusedWithTheDevicesNamed) {
  ASSERT_NO_FATAL_FAILURE(MakeVolume("card.img", "1234ABCD", "CARD"));
  ASSERT_NO_FATAL_FAILURE(MakeVolume("copy.img", "1234ABCD", "CARD"));
  LoopDevice card(Path("card.img")), copy(Path("copy.img"));
  BV_NEED_LOOP(card);
  BV_NEED_LOOP(copy);
  List(card);
  List(copy);
  for (const char* value : {"LABEL=CARD", "UUID=1234-ABCD"}) {
    std::string device;
    const std::string problem = Find(value, &device);
    EXPECT_EQ(problem.rfind("several block devices hold a FAT volume", 0), 0u) << problem;
    // The kernel picks the loop numbers, so the order in the list is not fixed and each node is
    // looked for separately.
    EXPECT_NE(problem.find(card.Node()), std::string::npos) << problem;
    EXPECT_NE(problem.find(copy.Node()), std::string::npos) << problem;
    EXPECT_EQ(device, "");
  }
}

TEST(VolumeNames, OnlyTheTwoFormsWithSomethingAfterThemNameAVolume) {
  EXPECT_TRUE(IsVolumeName("UUID=1234-ABCD"));
  EXPECT_TRUE(IsVolumeName("LABEL=CARD"));
  EXPECT_FALSE(IsVolumeName("UUID="));
  EXPECT_FALSE(IsVolumeName("LABEL="));
  EXPECT_FALSE(IsVolumeName("/dev/sdb1"));
  // The prefix must be in capitals, though the value after it may have either case.
  EXPECT_FALSE(IsVolumeName("uuid=1234-ABCD"));
}

}  // namespace
}  // namespace bv
