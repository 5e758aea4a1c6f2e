// A disk image opened as a drive for the whole run: located, its FAT volume read, and locked
// with an open-file-description lock and a flock(2) lock (some programs take only the one
// kind, some only the other), so that no other program (a PC emulator runs its images
// locked) writes it at the same time, and this program never writes an image one is running.
// Both run before the DOS machine starts: the check answers a problem line ("" when the image
// is usable); the opening answers 0 or the Linux exit status of its refusal (kBusyStatus for an
// image another program holds, kUnusableSettingStatus for any other), with the problem line.
// Once open, the volume answers DOS error numbers (fat_volume.h).
#pragma once

#include <memory>
#include <string>

#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_lock.h"
#include "program/status_numbers.h"

namespace bv {

// What is wrong with the image a drive-map value names, looked at without writing or locking
// it; "" when it can be used.
std::string ImageDriveProblem(const std::string& value);

// Opens the image for the run (for writing where its permissions allow, else read-only) and
// locks it shared (*lock), unless `locked` says this program holds its lock already (another
// partition of the same image is a drive too). 0, or the status of the refusal with `*problem`
// saying why: busy names the program that holds the image where the kernel names it.
int OpenImageDrive(const std::string& value, bool locked, FatVolume* volume, bool* readOnly,
                   std::shared_ptr<ImageLock>* lock, std::string* problem);

}  // namespace bv
