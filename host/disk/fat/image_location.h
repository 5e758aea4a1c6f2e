// Where the FAT volume of a disk image lies: a floppy or superfloppy image (a boot sector at
// offset 0) is one volume; a hard-disk image with an MBR gives its first FAT partition, or the
// partition asked for (1 to 4 the primary ones, logical partitions of an extended partition
// from 5, as Linux numbers them); a fixed VHD is the raw image before its 512-byte footer.
// These are asked before the DOS machine starts, and answer no DOS error number: whether a value
// names an image at all, and a problem line that refuses the image ("" when it is usable).
#pragma once

#include <cstdint>
#include <string>

namespace bv {

// A drive-map value that names an image: the whole value when it names a regular file or a
// block device, else the part before its last "@" when that does and a partition number
// follows; a volume's name (UUID=, LABEL=) is an image too, `file` the device that holds it
// ("" when none or several do). False when the value names no image (a directory, or nothing
// at all).
bool ImageOfDriveValue(const std::string& value, std::string* file, int* partition);

// Finds the volume in the image open as `fd` (`partition` 0: the first FAT partition). ""
// with the volume's offset and length, else what is wrong with the image.
std::string LocateFatVolume(int fd, int partition, uint64_t* offset, uint64_t* length);

}  // namespace bv
